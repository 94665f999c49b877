# What m does with the lines of a launch script: pause waits for a key, a
# missing directory is reported and the menu still comes back, Ctrl-C stops
# the launched program and not the menu cycle, and names and directories
# typed into the menu never run as commands.
source "$(dirname "$0")/wrapper_lib.sh"

# A sleep length of this run alone, so parallel runs never see each other.
SLEEP_SECONDS=$((300 + $$ % 5000))
mkdir -p "$TMP/menus"
store_file menu=Odd \
  "Pause here|c||echo pausing-now|n|y|y|n" \
  "Lost|c|no;touch pwned2|echo lost-ran|n|y|y|n" \
  "Sleeper|c||sleep $SLEEP_SECONDS|n|y|n|n" \
  'Say $(touch pwned) hi|c||true|n|y|y|n' >"$TMP/menus/velmarix.dat"
no_pwned() { [ -z "$(find "$TMP" -name 'pwned*')" ]; }
sleeper_running() { pgrep -f "sleep $SLEEP_SECONDS\$" >/dev/null; }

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
wait_for 'Invalid directory: \no;touch pwned2'
wait_for "lost-ran"
wait_for "Press any key to continue . . ."
keys Space
wait_for_menu
wait_for_highlight "Lost"

keys Down Enter
wait_until 10 sleeper_running || fail "the sleeper did not start"
keys C-c
wait_for_menu
wait_for_highlight "Sleeper"
sleeper_running && fail "the sleeper survived Ctrl-C"
shows "m ended" && fail "m ended on Ctrl-C"

keys Down Enter
wait_for 'Loading Say $(touch pwned) hi . . .'
wait_for "Press any key to continue . . ."
keys x
wait_for_menu
wait_for_highlight 'Say'
no_pwned || fail "a name or directory ran as a command: $(find "$TMP" -name 'pwned*')"

keys Escape Escape
wait_for "m ended with status 0"
echo PASS
