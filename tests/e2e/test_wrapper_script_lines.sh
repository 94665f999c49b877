# What m does with the lines of a launch script: pause waits for a key; a
# missing directory keeps the command from running, says so, and the menu
# still comes back; a command that fails is told and waited on; Ctrl-C
# stops the launched program and not the menu cycle; and names and
# directories typed into the menu never run as commands.
source "$(dirname "$0")/wrapper_lib.sh"

mkdir -p "$TMP/menus"
store_file menu=Odd \
  "Pause here|c||echo pausing-now|n|y|y|n" \
  "Lost|c|no;touch pwned2|echo lost-ran|n|y|y|n" \
  "Sleeper|c||sleep $SLEEP_SECONDS|n|y|n|n" \
  'Say $(touch pwned) hi|c||true|n|y|y|n' \
  "Gone|c|gone-dir|echo gone-ran|n|y|n|n" \
  "Fails|c||echo failing; exit 3|n|y|n|n" \
  "Missing|c||no-such-command-here|n|y|n|n" >"$TMP/menus/velmarix.dat"
no_pwned() { [ -z "$(find "$TMP" -name 'pwned*')" ]; }

start_m --
wait_for_menu
keys Enter Enter
wait_for "pausing-now"
wait_for "Press any key to continue . . ."
# Nothing but a key ends the pause.
wait_until 1 shows "HOME END ESC ENTER" && fail "the pause did not wait"
keys x
wait_for_menu
wait_for_highlight "Pause here"

keys Down Enter
wait_for 'Invalid directory: \no;touch pwned2 (/no;touch pwned2); the command was not run.'
wait_for "Press any key to continue . . ."
shows "lost-ran" && fail "the command ran where its directory is missing"
keys Space
wait_for_menu
wait_for_highlight "Lost"

keys Down Enter
wait_until 10 sleeper_running || fail "the sleeper did not start"
keys C-c
wait_for "m: the command was ended by signal 2 (Interrupt)."
wait_for "Press any key to continue . . ."
sleeper_running && fail "the sleeper survived Ctrl-C"
keys Space
wait_for_menu
wait_for_highlight "Sleeper"
shows "m ended" && fail "m ended on Ctrl-C"

keys Down Enter
wait_for 'Loading Say $(touch pwned) hi . . .'
wait_for "Press any key to continue . . ."
keys x
wait_for_menu
wait_for_highlight 'Say'
no_pwned || fail "a name or directory ran as a command: $(find "$TMP" -name 'pwned*')"

# Entries that do not pause: the failure stays on the screen until a key.
while IFS='|' read -r name message; do
  keys Down Enter
  wait_for "$message"
  wait_for "Press any key to continue . . ."
  shows "gone-ran" && fail "the command ran where its directory is missing"
  keys x
  wait_for_menu
  wait_for_highlight "$name"
done <<'FAILURES'
Gone|Invalid directory: \gone-dir (/gone-dir); the command was not run.
Fails|m: the command ended with status 3.
Missing|m: the command was not found (status 127).
FAILURES

keys Escape Escape
wait_for "m ended with status 0"
echo PASS
