# m runs the menu, carries out the launch script and brings the menu back on
# the same highlight; quitting ends m at the shell with the terminal restored.
# The chosen entry lives on drive D, which VELMARIX_DRIVE_D maps to a folder.
# The menu runs in a private folder of the session, which holds the launch
# script and goes away when m ends; the menu folder never gets a script.
source "$(dirname "$0")/wrapper_lib.sh"

mkdir -p "$TMP/menus" "$TMP/d/work"
store_file menu=Tools "Clock|c||true|n|y|n|n" \
  menu=Files "List|c||ls|n|y|n|n" \
  "Write note|d|work|printf hi > note.txt|n|y|n|n" \
  "Look|c||true|n|y|y|n" >"$TMP/menus/velmarix.dat"

start_m "VELMARIX_DRIVE_D=$TMP/d" --
wait_for_menu
session=$(session_folders)
[ "$(wc -l <<<"$session")" = 1 ] || fail "not one session folder: $session"
[ "$(stat -c %a "$session")" = 700 ] || fail "the session folder has mode $(stat -c %a "$session")"
[ "$(readlink "/proc/$(menu_pid)/cwd")" = "$session" ] || fail "the menu does not run in $session"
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

# While an entry pauses, its script is there to see: in the session folder,
# private, naming the session folder as the way back.
keys Down Enter
wait_for "Press any key to continue . . ."
[ "$(stat -c %a "$session/batch.bat")" = 600 ] || fail "no private script in $session"
back="cd \\$(tr / '\\' <<<"${session#/}")"
grep -qaF "$back" "$session/batch.bat" ||
  fail "the script does not return to $session: $(cat -v "$session/batch.bat")"
keys Space
wait_for_menu
wait_for_highlight "Look"

# Back to the menu column, then Quit: the Exit to Dos entry clears the screen
# and m ends with the status of its last command.
keys Escape
wait_for_highlight Files
keys Escape
wait_for "m ended with status 0"
shows "Loading Exit to Dos" && fail "the Exit to Dos script did not clear the screen"
shows "HOME END ESC ENTER" && fail "the menu is still on the screen"
wait_until 5 test -s "$TMP/stty.txt" || fail "no terminal modes recorded"
terminal_restored "$TMP/stty.txt"
no_session_folders || fail "the session folder was left behind: $(session_folders)"
[ -e "$TMP/menus/batch.bat" ] && fail "a launch script was written in the menu folder"
echo PASS
