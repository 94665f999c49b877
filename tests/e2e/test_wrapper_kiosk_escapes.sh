# A kiosk user (nobody) tries two ways out of the menu: an option typed as
# an argument that makes the program run a command (find's -exec), and
# programs that send m the signals whose default action ends a process.
# The option is refused in the status area and nothing runs; the signals
# leave the session as it was.
source "$(dirname "$0")/wrapper_lib.sh"
use_private_machine "$@"
needs_private_machine

programs_for nobody
mkdir -m 755 "$TMP/menus"
machine_settings "kiosk_menu = $TMP/menus"
mkdir -m 1777 "$TMP/out"
store_file menu=Kiosk \
  "Find|c||find /etc/hostname -name|n|y|n|y" \
  "Usr1|c||kill -USR1 \$PPID|n|y|n|n" \
  "Usr2|c||kill -USR2 \$PPID|n|y|n|n" \
  "Alarm|c||kill -ALRM \$PPID|n|y|n|n" >"$TMP/menus/velmarix.dat"
chmod 644 "$TMP/menus/velmarix.dat"

AS_USER=nobody start_m -- --kiosk
wait_for_menu
menu=$(menu_pid)
keys Enter Enter
wait_for "Arguments: "
keys -l "* -exec touch $TMP/out/pwned ;"
keys Enter
wait_until 10 shows "A word beginning with - or + is refused here; nothing was started." ||
  fail "the option was not refused"
keys x
wait_for_menu
[ -e "$TMP/out/pwned" ] && fail "a typed option ran a command"
[ "$(menu_pid)" = "$menu" ] || fail "the menu ended on the refused arguments"

for entry in Usr1 Usr2 Alarm; do
  menu=$(menu_pid)
  keys Down
  wait_for_highlight $entry
  keys Enter
  wait_until 10 eval '[ -n "$(menu_pid)" ] && [ "$(menu_pid)" != "$menu" ]' ||
    fail "the menu did not come back after $entry"
  wait_for_menu
  shows "m ended" && fail "$entry ended the session"
done
keys Escape Escape
wait_for "m ended with status 0"
echo PASS
