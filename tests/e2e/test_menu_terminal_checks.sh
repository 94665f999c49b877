# The menu asks for room on a small terminal and draws itself once it has
# it; without a terminal, or without a valid invocation, it ends with a
# message and a failure status and writes no file.
source "$(dirname "$0")/menu_lib.sh"

# --- 60x20: the message, then the menu after growing to 80x25.
mkdir -p "$TMP/small"
MENU_COLUMNS=60 MENU_ROWS=20 start_menu "$TMP/small" $'\xfe'
# The message may wrap anywhere, so look for it on one joined line.
joined() { plain_screen | tr -s ' \n' '  '; }
asks_for_room() { joined | grep -qF "needs a terminal of at least 80x24"; }
wait_until 10 asks_for_room || fail "no message about the terminal size"
joined | grep -qF "60x20" || fail "the message does not give the present size"
tmx resize-window -x 80 -y 25
wait_for_menu
wait_for "M A I N   M E N U"
shows "needs a terminal" && fail "the size message stayed on the screen"
keys Escape
wait_for_clean_exit
[ -s "$TMP/small/batch.bat" ] || fail "Quit wrote no launch script"

# --- No terminal: a message on stderr, a failure status, no files.
mkdir -p "$TMP/none"
(cd "$TMP/none" && "$VX" $'\xfe' </dev/null >/dev/null 2>"$TMP/err.txt")
status=$?
[ "$status" != 0 ] || fail "velmarix without a terminal ended with status 0"
grep -q terminal "$TMP/err.txt" || fail "no message on stderr: $(cat "$TMP/err.txt")"
[ -z "$(ls -A "$TMP/none")" ] || fail "files written without a terminal: $(ls -A "$TMP/none")"

# --- Invocation errors: the message on stdout, a failure status, no files.
# Cases: no arguments, a wrong display marker, a position out of range.
for args in "" "x" $'\xfe \xc0 \xaf' $'\xfe \xb0 \xae'; do
  # shellcheck disable=SC2086
  (cd "$TMP/none" && "$VX" $args </dev/null >"$TMP/out.txt" 2>/dev/null)
  status=$?
  [ "$status" != 0 ] || fail "velmarix $args ended with status 0"
  grep -qF "You must run this program with M.BAT!" "$TMP/out.txt" ||
    fail "no invocation message for '$args': $(cat "$TMP/out.txt")"
  [ -z "$(ls -A "$TMP/none")" ] || fail "files written on an invocation error"
done
echo PASS
