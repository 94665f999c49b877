# A wrong password costs time, and the cost grows over the whole session:
# m hands the count to each menu it starts, so a menu started again (here
# after the screen saver) waits 2 s after the next wrong answer and 4 s after
# the one after. "Wrong password." stands during each wait, and the right
# password typed meanwhile is thrown away. The menu's report goes with the
# session folder. It is tried in a kiosk, where a stranger at a public
# terminal would try, when a private machine can be had for the kiosk's
# settings; elsewhere outside one. (The system log's line is checked by the unit tests: a
# test machine may have no log daemon.)
source "$(dirname "$0")/wrapper_lib.sh"
use_private_machine "$@"

mkdir -p "$TMP/menus" "$TMP/d"
MODE=""
if on_private_machine; then
  machine_settings "kiosk_menu = $TMP/menus" "drive_d = $TMP/d"
  MODE=--kiosk
fi
store_file menu=Tools "Vault|d||touch ran|y|y|n|n" >"$TMP/menus/velmarix.dat"
# The program password, at offset 72 of the data file.
printf secret | dd of="$TMP/menus/velmarix.dat" bs=1 seek=72 conv=notrunc status=none

now_ms() { echo $(((${EPOCHREALTIME/./} + 500) / 1000)); }
no_wait_shown() { ! shows "Wrong password."; }
menu_running() { [ -n "$(menu_pid)" ]; }

# A wrong answer at Vault's prompt, then the right one typed during the
# wait; checks that the wait lasted $1 seconds and launched nothing.
wrong_answer() {
  local delay=$1 start elapsed
  keys Enter
  wait_for "Vault is protected."
  wait_for "Type password: "
  keys -l nope
  start=$(now_ms)
  keys Enter
  wait_for "Wrong password."
  keys -l secret
  keys Enter
  wait_until 40 no_wait_shown || fail "\"Wrong password.\" stayed"
  elapsed=$(($(now_ms) - start))
  [ "$elapsed" -ge $((delay * 1000)) ] || fail "wrong answer waited ${elapsed} ms, not ${delay} s"
  [ "$elapsed" -lt $((delay * 1000 + 1600)) ] ||
    fail "wrong answer waited ${elapsed} ms, far beyond ${delay} s"
  wait_for_menu
  shows "Type password: " && fail "the password typed during the wait was taken"
  [ -e "$TMP/d/ran" ] && fail "the password typed during the wait launched Vault"
  return 0
}

# Through the screen saver (it pauses for a key) and back into a new menu.
cycle() {
  local before
  before=$(menu_pid)
  keys S
  wait_for "Press any key to continue . . ."
  keys Space
  wait_for_menu
  wait_until 10 menu_running || fail "no menu after the screen saver"
  [ "$(menu_pid)" != "$before" ] || fail "the menu was not started again"
}

start_m "VELMARIX_DRIVE_D=$TMP/d" -- $MODE
wait_for_menu
wait_for_highlight Tools
keys Enter
wait_for_highlight Vault
wrong_answer 1
cycle
wait_for_highlight Vault
wrong_answer 2
cycle
wait_for_highlight Vault
wrong_answer 4

# The right answer launches and ends the row; the session's files go with it.
keys Enter
wait_for "Type password: "
keys -l secret
keys Enter
wait_for_file "$TMP/d/ran"
wait_for_menu
keys Escape
wait_for_highlight Tools
keys Escape
wait_for "m ended with status 0"
no_session_folders || fail "the session folder was left behind: $(ls -A "$(session_folders)")"
echo PASS
