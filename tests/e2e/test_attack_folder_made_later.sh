# Root's m on a menu folder that does not exist yet, in a folder where every
# user may make folders (sticky, as /tmp is). While the menu is up, another
# user (nobody) makes the folder, writable by all, and puts a data file of
# theirs in it, or a link from velmarix.dat to a file of root's. At root's
# next launch the menu does not save into that folder, and m, starting the
# menu again, refuses the folder: the planted menus never show and never
# run as root, and root's file stays whole.
source "$(dirname "$0")/wrapper_lib.sh"
needs_root "the attacker is nobody, the victim root"

programs_for nobody
chmod 1777 "$TMP"
mkdir -m 1777 "$TMP/out"
printf 'precious\n' >"$TMP/precious"
chmod 644 "$TMP/precious"
md5sum "$TMP/precious" >"$TMP/precious.md5"
AMENU="$TMP/amenu"

# What nobody plants in the folder it made: "data" (a data file of its
# own) or "link" (velmarix.dat a link to root's file).
plant() {
  "${AS_NOBODY[@]}" mkdir -m 777 "$AMENU" || fail "nobody could not make $AMENU"
  "${AS_NOBODY[@]}" chmod 777 "$AMENU" # whatever the umask took away
  case $1 in
    data)
      store_file menu=Planted "Run|d||touch planted|n|y|n|n" |
        "${AS_NOBODY[@]}" tee "$AMENU/velmarix.dat" >/dev/null
      ;;
    link) "${AS_NOBODY[@]}" ln -s "$TMP/precious" "$AMENU/velmarix.dat" ;;
  esac
}

# Root goes on as a user would until m ends: a key for every message that
# waits for one, and in a menu that comes up again, the first entry of its first
# menu, or S where there is none. It gives up after three launches or 30
# seconds; the checks that follow then say what went wrong.
go_on_until_end() {
  local deadline=$((SECONDS + 30)) launches=0 screen
  changed() { [ "$(plain_screen)" != "$1" ]; }
  while :; do
    screen=$(plain_screen)
    grep -qF "m ended" <<<"$screen" && return 0
    [ "$SECONDS" -ge "$deadline" ] && return 1
    if ! grep -qF "HOME END ESC ENTER" <<<"$screen" &&
      plain_screen | grep -qE 'Press any key|(!|reloaded\.) *$'; then
      keys Space
      wait_until 5 changed "$screen" || fail "the prompt stayed"
    elif grep -qF "HOME END ESC ENTER" <<<"$screen"; then
      [ "$launches" -ge 3 ] && return 1
      launches=$((launches + 1))
      if grep -qF Planted <<<"$screen"; then
        keys Enter Enter
        wait_until 5 test -e "$TMP/out/planted" &&
          fail "the planted menu came up in root's menu, and its entry ran as root"
        fail "the planted menu came up in root's menu"
      fi
      keys S
      wait_until 5 changed "$screen"
    fi
    sleep 0.1
  done
}

for what in data link; do
  start_m "VELMARIX_HOME=$AMENU" "VELMARIX_DRIVE_D=$TMP/out" --
  wait_for_menu
  plant "$what"
  keys S
  go_on_until_end
  [ -e "$TMP/out/planted" ] && fail "the planted entry ran as $(stat -c %U "$TMP/out/planted")"
  md5sum -c --quiet "$TMP/precious.md5" || fail "root's launch overwrote the linked file ($what)"
  on_pane capture-pane -p -J | grep -A1 -xF \
    "m: refusing the menu folder $AMENU: it is writable by every user (mode 0777)." |
    grep -qx "m ended with status 1" || fail "m did not refuse the folder ($what)"
  tmx kill-server
  rm -rf "$AMENU" "$TMP/out/planted"
done
echo PASS
