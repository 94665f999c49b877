# m never leaves its menu behind. A signal that would end m either ends the
# session in order (the menu or program ends too, the terminal is given
# back, the session folder goes) or is ignored (m and the menu go on, and
# the menu answers keys); the table below says which, in a kiosk and
# elsewhere. m killed with SIGKILL, which nothing can catch, takes its menu
# with it.
source "$(dirname "$0")/wrapper_lib.sh"
use_private_machine "$@"

mkdir -p "$TMP/menus"
kiosk_option "kiosk_menu = $TMP/menus"
store_file menu=Signals \
  "Sleeper|c||sleep $SLEEP_SECONDS|n|y|n|n" \
  "Second|c||true|n|y|n|n" >"$TMP/menus/velmarix.dat"

# Whether the process runs (a zombie that nobody reaps has ended).
running() {
  local state
  state=$(ps -o stat= -p "$1") && [[ $state != Z* ]]
}
# `ended_cleanly STATUS MENU`: m ended with that status, the menu MENU is
# gone, the terminal is as it was and no session folder is left.
ended_cleanly() {
  wait_for "m ended with status $1"
  wait_until 5 test -s "$TMP/stty$PANE.txt" || fail "no terminal modes recorded"
  terminal_restored "$TMP/stty$PANE.txt"
  running "$2" && fail "the menu outlived m"
  no_session_folders || fail "the session folder was left behind: $(session_folders)"
  shows "HOME END ESC ENTER" && fail "the menu is still on the screen"
  return 0
}

# Each case has a tmux session of its own on the one server.
cases=0
# SIGNAL, what it does in a kiosk and elsewhere, and what runs when it comes.
while read -r signal in_kiosk elsewhere during; do
  for mode in $KIOSK ""; do
    PANE=case$((cases += 1))
    expected=$in_kiosk
    [ -z "$mode" ] && expected=$elsewhere
    case_name="SIG$signal to m ${mode:-outside a kiosk} during the $during"
    start_m -- $mode
    wait_for_menu
    m=$(m_pid)
    menu=$(menu_pid)
    if [ "$during" = program ]; then
      keys Enter Enter
      wait_until 10 sleeper_running || fail "the sleeper did not start"
    fi
    kill "-$signal" "$m"
    if [ "$expected" = ends ]; then
      ended_cleanly $((128 + $(kill -l "$signal"))) "$menu"
      sleeper_running && fail "the program outlived m ($case_name)"
    else
      # The menu answers a key; by then the signal has long reached m.
      keys Enter Down
      wait_for_highlight Second
      running "$m" || fail "m ended ($case_name)"
      [ "$(menu_pid)" = "$menu" ] || fail "the menu started again ($case_name)"
      keys Escape Escape
      wait_for "m ended with status 0"
    fi
  done
done <<'SIGNALS'
PROF stays ends menu
VTALRM stays ends menu
IO stays ends menu
PWR ends ends menu
XCPU ends ends menu
RTMIN stays ends menu
SEGV stays ends menu
PWR ends ends program
SIGNALS

# m killed: the menu ends by itself and leaves its screen.
PANE=killed
start_m -- $KIOSK
wait_for_menu
menu=$(menu_pid)
kill -KILL "$(m_pid)"
wait_until 5 eval '! running "$menu"' || fail "the menu outlived m killed with SIGKILL"
wait_until 5 eval '[ "$(pane_flag alternate_on)" = 0 ]' || fail "the menu left its screen on"
echo PASS
