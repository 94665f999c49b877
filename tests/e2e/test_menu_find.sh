# Find, with keys = extended in the user's own velmarix.conf: in a menu of
# 16 menus of 16 entries, / opens the find line, three typed letters take
# the highlight to the one entry whose name holds them, in another menu,
# Enter closes the line there and a second Enter starts the entry.
source "$(dirname "$0")/menu_lib.sh"

mkdir -p "$TMP/config/velmarix" "$TMP/menus"
echo "keys = extended" >"$TMP/config/velmarix/velmarix.conf"

specs=()
for m in $(seq -w 0 15); do
  specs+=("menu=Menu $m")
  for e in $(seq -w 0 15); do
    if [ "$m$e" = 1213 ]; then
      specs+=("Zebra finch|c||zebrafinch-$$|n|n|n|n")
    else
      specs+=("Program $m-$e|c||program-$m-$e|n|n|n|n")
    fi
  done
done
store_file "${specs[@]}" >"$TMP/menus/velmarix.dat"

MENU_ENV="XDG_CONFIG_HOME=$TMP/config LANG=C.UTF-8 LC_ALL=C.UTF-8" start_menu "$TMP/menus" $'\xfe'
wait_for_menu
wait_for_highlight_colour "Menu 00"

keys /
wait_for "Find:"
shows "HOME END ESC ENTER" && fail "the find line left the key help"
keys z e B
wait_for "Find: zeB"
wait_for "1 of 1"
wait_for_highlight_colour "Zebra finch"
in_highlight "Menu 12" || fail "the menu of the match is not highlighted"

keys Enter
wait_for_menu
shows "Find:" && fail "Enter left the find line open"
in_highlight "Zebra finch" || fail "Enter moved the highlight"
[ -e "$TMP/menus/batch.bat" ] && fail "the first Enter started the entry"

keys Enter
wait_for_clean_exit
grep -qF "zebrafinch-$$" "$TMP/menus/batch.bat" || {
  cat -v "$TMP/menus/batch.bat"
  fail "the entry found was not the one started"
}
echo PASS
