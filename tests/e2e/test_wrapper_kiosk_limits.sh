# A kiosk's limits from /etc/velmarix.conf. At the session limit a running
# program is ended, its group with it: at once by the hang-up, or after
# the grace period by SIGKILL when it ignores the hang-up; the session then
# ends, m saying so and leaving no session folder. The idle logout ends a
# session whose menu waits for a key, a key in the menu starting the idle
# time again, and one whose screen saver runs on. The notice is shown
# first, with no control character reaching the terminal, until Enter;
# one that may not be shown keeps the session from starting.
source "$(dirname "$0")/wrapper_lib.sh"
use_private_machine "$@"
needs_private_machine

mkdir -p "$TMP/menus" "$TMP/d"
# Ignores the hang-up, noting that it came; only SIGKILL ends it.
cat >"$TMP/d/stubborn" <<STUBBORN
#!/bin/sh
trap 'echo hup >>"$TMP/d/hup.txt"' HUP
while :; do sleep 1; done
STUBBORN
chmod 755 "$TMP/d/stubborn"
store_file menu=Kiosk \
  "Sleeper|c||sleep $SLEEP_SECONDS|n|y|n|n" \
  "Stubborn|d||./stubborn|n|y|n|n" >"$TMP/menus/velmarix.dat"
stubborn_running() { pgrep -f "$TMP/d/stubborn" >/dev/null || pgrep -f '\./stubborn$' >/dev/null; }

# Whether the pane shows the text, lines that wrap joined.
said() { on_pane capture-pane -p -J | grep -qF -- "$1"; }
# The session in pane $PANE has ended with status $1, saying $2, with no
# session folder and nothing of its programs left.
session_ended() {
  wait_for "m ended with status $1" 30
  said "$2" || fail "m did not say: $2"
  no_session_folders || fail "the session folder was left behind: $(session_folders)"
  ! sleeper_running || fail "the sleeper outlived the session"
  ! stubborn_running || fail "the stubborn program outlived the session"
}

# The session limit while a program runs: the hang-up ends it at once.
machine_settings "kiosk_menu = $TMP/menus" "drive_d = $TMP/d" "session_limit = 5s"
PANE=sleeper start_m -- --kiosk
PANE=sleeper wait_for_menu
# Shorter than the first warning, the limit is warned of from the start,
# over the frame's bottom line.
PANE=sleeper wait_for "This session ends in 1 minute."
PANE=sleeper keys Enter Enter
wait_until 10 sleeper_running || PANE=sleeper fail "the sleeper did not start"
start=$SECONDS
PANE=sleeper session_ended 4 "m-kiosk: the session's time is up."
[ $((SECONDS - start)) -le 8 ] || PANE=sleeper fail "the sleeper was not ended at the limit"
tmx kill-session -t sleeper

# A program that ignores the hang-up has the grace period, then SIGKILL.
PANE=stubborn start_m -- --kiosk
PANE=stubborn wait_for_menu
PANE=stubborn keys Enter Down Enter
wait_until 10 stubborn_running || PANE=stubborn fail "the stubborn program did not start"
PANE=stubborn wait_for_file "$TMP/d/hup.txt" 15
hung_up=$SECONDS
stubborn_running || PANE=stubborn fail "the hang-up alone ended the stubborn program"
PANE=stubborn session_ended 4 "m-kiosk: the session's time is up."
[ $((SECONDS - hung_up)) -ge 8 ] ||
  PANE=stubborn fail "SIGKILL came $((SECONDS - hung_up)) s after the hang-up, before the grace period"
tmx kill-session -t stubborn

# The idle logout with the menu on screen: warned of all along, a key starts
# it again.
machine_settings "kiosk_menu = $TMP/menus" "idle_logout = 4s"
PANE=idle start_m -- --kiosk
PANE=idle wait_for_menu
PANE=idle wait_for "No key for a while: this session ends in"
PANE=idle wait_for "ends in 2 s."
PANE=idle keys Down
key_at=$SECONDS
PANE=idle wait_for "ends in 4 s."
PANE=idle session_ended 4 "m-kiosk: the session ended after 4 seconds without a key."
[ $((SECONDS - key_at)) -ge 3 ] || PANE=idle fail "the key did not start the idle time again"
tmx kill-session -t idle

# A screen saver that runs until a key uses up the idle time: it is ended
# and so is the session.
SAVER_ENTRY="Screen Saver|c||sleep $SLEEP_SECONDS|n|y|n|n" SAVER_SECONDS=1 \
  store_file menu=Kiosk "Sleeper|c||sleep $SLEEP_SECONDS|n|y|n|n" >"$TMP/menus/velmarix.dat"
machine_settings "kiosk_menu = $TMP/menus" "idle_logout = 5s"
PANE=saver start_m -- --kiosk
PANE=saver wait_for_menu
wait_until 10 sleeper_running || PANE=saver fail "the screen saver did not start"
PANE=saver session_ended 4 "m-kiosk: the session ended after 5 seconds without a key."
tmx kill-session -t saver

# The notice: shown first, its control characters as '?', until Enter.
store_file menu=Kiosk "Sleeper|c||sleep $SLEEP_SECONDS|n|y|n|n" >"$TMP/menus/velmarix.dat"
printf 'ACCEPTABLE USE\r\nNo games.\033]2;pwned\007\n' >"$TMP/notice.txt"
chmod 644 "$TMP/notice.txt"
machine_settings "kiosk_menu = $TMP/menus" "notice = $TMP/notice.txt"
PANE=notice start_m -- --kiosk
PANE=notice wait_for "Press Enter to go on."
PANE=notice shows "ACCEPTABLE USE" || PANE=notice fail "the notice is not shown"
PANE=notice shows "No games.?]2;pwned?" || PANE=notice fail "control characters were not replaced"
[ "$(PANE=notice pane_flag pane_title)" != pwned ] || PANE=notice fail "the notice set the title"
PANE=notice keys x Space
PANE=notice wait_for "Press Enter to go on."
PANE=notice shows "HOME END ESC ENTER" && PANE=notice fail "a key but Enter passed the notice"
PANE=notice keys Enter
PANE=notice wait_for_menu
PANE=notice keys Escape
PANE=notice wait_for "m ended with status 0"
tmx kill-session -t notice

# The idle logout holds while the notice waits.
machine_settings "kiosk_menu = $TMP/menus" "notice = $TMP/notice.txt" "idle_logout = 3s"
PANE=unread start_m -- --kiosk
PANE=unread wait_for "Press Enter to go on."
PANE=unread session_ended 4 "m-kiosk: the session ended after 3 seconds without a key."
tmx kill-session -t unread

# A notice that anyone but root could have written, or that is missing,
# is never shown and no session starts.
chmod 666 "$TMP/notice.txt"
machine_settings "kiosk_menu = $TMP/menus" "notice = $TMP/notice.txt"
PANE=open start_m -- --kiosk
PANE=open session_ended 1 "m-kiosk: the notice $TMP/notice.txt cannot be shown: it is writable by"
PANE=open shows "ACCEPTABLE USE" && PANE=open fail "an untrusted notice was shown"
tmx kill-session -t open
rm "$TMP/notice.txt"
PANE=missing start_m -- --kiosk
PANE=missing session_ended 1 \
  "m-kiosk: the notice $TMP/notice.txt cannot be shown: it does not exist; the session does not start."
echo PASS
