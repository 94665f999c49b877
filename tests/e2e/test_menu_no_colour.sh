# A data file with a colour palette (yellow on brown highlight, bright white
# items) drawn without colour: on terminals that have none (vt100,
# xterm-mono) and on a colour terminal started monochrome. The highlight bar
# is reverse video wherever it goes and the other bars are not; no colour is
# ever sent.
source "$(dirname "$0")/menu_lib.sh"

mkdir -p "$TMP/menus"
{
  store_header 3
  menu Tools 0
  menu Games 0
  menu Vault 0
} >"$TMP/menus/velmarix.dat"

# Checks that the highlight is on $1 alone of the three menus.
highlight_alone_on() {
  local name
  wait_for_reverse "$1"
  for name in Tools Games Vault; do
    [ "$name" = "$1" ] && continue
    in_reverse "$name" && fail "$name is in reverse video too: $(attributes_at "$name")"
  done
  [ "$(colours_at "$1")" = 39/49 ] || fail "colours sent for $1: $(colours_at "$1")"
  return 0
}

for display in "vt100 colour" "xterm-mono colour" "xterm-256color mono"; do
  read -r term kind <<<"$display"
  echo "--- $term, $kind display"
  marker=$'\xfe'
  [ "$kind" = mono ] && marker=$'\xfd'
  rm -f "$TMP/menus/batch.bat"
  MENU_TERM=$term
  start_menu "$TMP/menus" "$marker"
  wait_for_menu
  highlight_alone_on Tools
  # Bright white items stay bold, never reverse.
  [ "$(attributes_at Games)" = bold ] || fail "Games: $(attributes_at Games)"
  keys Down
  highlight_alone_on Games
  keys Down
  highlight_alone_on Vault
  keys Escape
  wait_for_clean_exit
  grep -q "Loading Exit to Dos" "$TMP/menus/batch.bat" || fail "Quit wrote no launch script"
done
echo PASS
