# m runs the menu, carries out the launch script and brings the menu back on
# the same highlight; quitting ends m at the shell with the terminal restored.
# The chosen entry lives on drive D, which VELMARIX_DRIVE_D maps to a folder.
source "$(dirname "$0")/wrapper_lib.sh"

mkdir -p "$TMP/menus" "$TMP/d/work"
store_file menu=Tools "Clock|c||true|n|y|n|n" \
  menu=Files "List|c||ls|n|y|n|n" \
  "Write note|d|work|printf hi > note.txt|n|y|n|n" >"$TMP/menus/velmarix.dat"

start_m "VELMARIX_DRIVE_D=$TMP/d" --
wait_for_menu
wait_for_highlight Tools
keys Down
wait_for_highlight Files
keys Enter Down Enter
wait_for_file "$TMP/d/work/note.txt"
[ "$(cat "$TMP/d/work/note.txt")" = hi ] || fail "note.txt holds $(cat "$TMP/d/work/note.txt")"
# The menu is back, on the same menu and entry.
wait_for_menu
wait_for_highlight "Write note"
highlighted Files || fail "the Files menu lost its highlight"

# Back to the menu column, then Quit: the Exit to Dos entry clears the screen
# and m ends with the status of its last command.
keys Escape
wait_for_highlight Files
keys Escape
wait_for "m ended with status 0"
shows "Loading Exit to Dos" && fail "the Exit to Dos script did not clear the screen"
shows "HOME END ESC ENTER" && fail "the menu is still on the screen"
wait_until 5 test -s "$TMP/stty.txt" || fail "no terminal modes recorded"
grep -qE '(^| )icanon( |$)' "$TMP/stty.txt" || fail "canonical input not restored"
grep -qE '(^| )echo( |$)' "$TMP/stty.txt" || fail "echo not restored"
[ "$(tmx display -p '#{cursor_flag}')" = 1 ] || fail "the cursor is hidden"
[ "$(tmx display -p '#{alternate_on}')" = 0 ] || fail "still on the alternate screen"
[ ! -e "$TMP/menus/batch.bat" ] || grep -q "Exit to Dos" "$TMP/menus/batch.bat" ||
  fail "batch.bat is not the Exit to Dos script"
echo PASS
