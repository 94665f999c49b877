# m gives the terminal back whatever ends the menu: a menu killed by a
# signal it cannot catch leaves echo on, the normal screen and a visible
# cursor behind; SIGTERM and SIGHUP end m in order (the program that runs
# ends too, the session folder goes, the terminal is restored); and the
# bytes of a name are shown as glyphs or '?', never obeyed by the terminal.
source "$(dirname "$0")/wrapper_lib.sh"

mkdir -p "$TMP/menus"
store_file menu=Tests \
  "Sleeper|c||sleep $SLEEP_SECONDS|n|y|n|n" \
  "Wait|c||true|n|y|y|n" \
  $'Name\e[?1049hCaf\x82 \xb0|c||true|n|y|y|n' \
  "Hide|c||tput civis; kill -9 \$\$|n|y|n|n" >"$TMP/menus/velmarix.dat"

# `ended_cleanly STATUS`: m ended with that status, the terminal as it was
# and no session folder left.
ended_cleanly() {
  wait_for "m ended with status $1"
  wait_until 5 test -s "$TMP/stty.txt" || fail "no terminal modes recorded"
  terminal_restored "$TMP/stty.txt"
  no_session_folders || fail "the session folder was left behind: $(session_folders)"
  shows "HOME END ESC ENTER" && fail "the menu is still on the screen"
  tmx kill-server
  rm -f "$TMP/stty.txt"
}

# The menu killed by signals it has no handler for.
for signal in KILL SEGV ABRT; do
  start_m --
  wait_for_menu
  kill "-$signal" "$(menu_pid)"
  ended_cleanly $((128 + $(kill -l "$signal")))
done

# SIGTERM and SIGHUP to m, while the menu runs, while a pause waits for a
# key, and while a program runs.
while read -r signal keys_to_press ready; do
  start_m --
  wait_for_menu
  # shellcheck disable=SC2086
  [ "$keys_to_press" = - ] || keys ${keys_to_press//_/ }
  case $ready in
    menu) ;;
    pause) wait_for "Press any key to continue . . ." ;;
    program) wait_until 10 sleeper_running || fail "the sleeper did not start" ;;
  esac
  kill "-$signal" "$(m_pid)"
  ended_cleanly $((128 + $(kill -l "$signal")))
  sleeper_running && fail "the program outlived m ($signal)"
done <<'STOPS'
TERM - menu
HUP - menu
TERM Enter_Down_Enter pause
HUP Enter_Down_Enter pause
TERM Enter_Enter program
HUP Enter_Enter program
STOPS

# A program killed with the cursor hidden gets it back before m tells of
# its end.
start_m --
wait_for_menu
keys Enter Down Down Down Enter
wait_for "m: the command was ended by signal 9 (Killed)."
[ "$(pane_flag cursor_flag)" = 1 ] || fail "the killed program's hidden cursor stayed hidden"
keys x
wait_for_menu
keys Escape Escape
ended_cleanly 0

# A name holding the bytes that switch to the alternate screen, and high
# bytes: their glyphs on a UTF-8 terminal, '?' elsewhere; the screen stays.
while read -r locale loading; do
  start_m "LC_ALL=$locale" --
  wait_for_menu
  keys Enter Down Down Enter
  wait_for "$loading"
  wait_for "Press any key to continue . . ."
  [ "$(pane_flag alternate_on)" = 0 ] || fail "a name switched the screen ($locale)"
  keys x
  wait_for_menu
  keys Escape Escape
  wait_for "m ended with status 0"
  tmx kill-server
done <<'NAMES'
C.UTF-8 Loading Name←[?1049hCafé ░ . . .
C Loading Name?[?1049hCaf? ? . . .
NAMES
echo PASS
