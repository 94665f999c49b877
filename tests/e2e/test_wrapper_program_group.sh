# A launched program starts with the default action for every signal that m
# ignores, and runs in a process group of its own that holds the terminal
# while it runs: Ctrl-C in a kiosk ends the program, not m, and the menu
# comes back. Outside a kiosk, Ctrl-Z stops the program and m as one job:
# the shell gets the terminal, and fg gives it back to the program.
source "$(dirname "$0")/wrapper_lib.sh"
use_private_machine "$@"

mkdir -p "$TMP/menus" "$TMP/d"
cat >"$TMP/d/probe" <<'PROBE'
#!/bin/sh
grep SigIgn /proc/self/status >ignored.txt
ps -o pgid=,tpgid= -p $$ >group.txt
PROBE
cat >"$TMP/d/stopme" <<STOPME
#!/bin/sh
trap 'kill -9 \$!; ps -o pgid=,tpgid= -p \$\$ >c.tmp; mv c.tmp continued.txt; exit 0' CONT
sleep $SLEEP_SECONDS &
wait
STOPME
chmod +x "$TMP/d/probe" "$TMP/d/stopme"
store_file menu=Programs \
  "Probe|d||./probe|n|y|n|n" \
  "Sleeper|c||sleep $SLEEP_SECONDS|n|n|n|n" \
  "Stopper|d||./stopme|n|y|n|n" >"$TMP/menus/velmarix.dat"
# The mask of ignored signals in a /proc status file, as a number.
ignored_mask() { echo $((0x$(awk '/^SigIgn:/ {print $2}' "$1"))); }
# The two numbers in a file are the same: the process group and the
# terminal's foreground group.
in_foreground() { read -r group foreground <"$1" && [ "$group" = "$foreground" ]; }

# In a kiosk, which takes its menu and drives from the machine's settings.
if on_private_machine; then
  machine_settings "kiosk_menu = $TMP/menus" "drive_d = $TMP/d"
  start_m -- --kiosk
  wait_for_menu
  m=$(m_pid)
  # What m ignores of its own accord, beyond what it was started with (tmux
  # starts its panes with SIGTTIN and SIGTTOU ignored).
  shell=$(ps -o ppid= -p "$m" | tr -d ' ')
  m_ignored=$(($(ignored_mask "/proc/$m/status") & ~$(ignored_mask "/proc/$shell/status")))
  # SIGINT is bit 1.
  [ $((m_ignored & 2)) -ne 0 ] || fail "m does not ignore SIGINT in a kiosk"
  menu_ignored=$(ignored_mask "/proc/$(menu_pid)/status")
  [ $((m_ignored & menu_ignored)) -eq 0 ] ||
    fail "the menu ignores what m ignores: $(printf %x $((m_ignored & menu_ignored)))"
  keys Enter Enter
  wait_for_file "$TMP/d/group.txt"
  wait_for_menu
  program_ignored=$(ignored_mask "$TMP/d/ignored.txt")
  [ $((m_ignored & program_ignored)) -eq 0 ] ||
    fail "the program ignores what m ignores: $(printf %x $((m_ignored & program_ignored)))"
  read -r program_group _ <"$TMP/d/group.txt"
  [ "$program_group" != "$(ps -o pgid= -p "$m" | tr -d ' ')" ] ||
    fail "the program ran in m's process group"
  in_foreground "$TMP/d/group.txt" ||
    fail "the program did not hold the terminal: $(cat "$TMP/d/group.txt")"

  # Ctrl-C ends the program; m tells so, waits for a key and shows the menu.
  menu=$(menu_pid)
  keys Down
  wait_for_highlight Sleeper
  keys Enter
  wait_until 10 sleeper_running || fail "the sleeper did not start"
  keys C-c
  wait_for "m: the command was ended by signal 2 (Interrupt)."
  sleeper_running && fail "Ctrl-C did not end the program"
  keys x
  wait_until 10 eval '[ -n "$(menu_pid)" ] && [ "$(menu_pid)" != "$menu" ]' ||
    fail "the menu did not come back after Ctrl-C"
  wait_for_menu
  [ "$(m_pid)" = "$m" ] || fail "m ended on Ctrl-C"
  keys Escape Escape
  wait_for "m ended with status 0"
else
  echo "SKIP the kiosk's half: a kiosk's menu needs a private machine, which needs root"
fi

# Outside a kiosk, in an interactive shell with job control.
PANE=job
tmx new-session -d -s job -x 80 -y 25 "PS1='ready> ' bash --norc --noprofile -i"
wait_for "ready>"
keys -l "cd $TMP && VELMARIX_HOME=$TMP/menus XDG_RUNTIME_DIR=$RUN VELMARIX_DRIVE_D=$TMP/d $M"
keys Enter
wait_for_menu
keys Enter Down Down
wait_for_highlight Stopper
keys Enter
wait_until 10 sleeper_running || fail "the stopper did not start"
keys C-z
wait_for "Stopped"
wait_until 5 eval '[[ $(ps -o stat= -p "$(m_pid)") == T* ]]' ||
  fail "m did not stop with the program"
[ -e "$TMP/d/continued.txt" ] && fail "the program went on before fg"
keys -l fg
keys Enter
wait_for_file "$TMP/d/continued.txt"
in_foreground "$TMP/d/continued.txt" ||
  fail "the program did not get the terminal back: $(cat "$TMP/d/continued.txt")"
wait_for_menu
keys Escape Escape
wait_until 10 eval '[ -z "$(m_pid)" ]' || fail "m did not end"
echo PASS
