# The Windows build under wine: VXSETUP.COM makes a menu folder with M.BAT
# and a data file, leaves an existing data file alone and takes no folder
# for one; then cmd runs M.BAT: the menu paints, Enter starts an entry that
# writes a file, the menu comes back on the same menu and entry (Enter
# there starts the same entry again), and Quit ends cmd.
#
# Wine differs from a real Windows console in ways this test leaves out,
# since the program must not work around them:
#   - a colour change to foreground 7 loses the background, so colours are
#     not checked, only characters;
#   - Home and End arrive as key records without a key, Esc arrives without
#     its character (the menu takes it by its virtual key), Ctrl-C also
#     reaches cmd, Ctrl-Break cannot be sent, and there is no mouse, so of
#     these only Esc is pressed;
#   - cmd keeps running batch files open, so M.BAT cannot delete the last
#     batch.bat (the menu writes it in place instead), and it nests chained
#     batch files until it overflows after about 26 cycles, so the test runs
#     three.
source "$(dirname "$0")/windows_lib.sh"

# VXSETUP.COM makes a missing folder with the built-in data file and M.BAT
# naming velmarix.exe beside it.
MENU="$TMP/menu dir"
(cd "$TMP" && run_wine "$WINDOWS_BUILD/VXSETUP.COM" "$(windows_path "$MENU")") >"$TMP/setup.txt" 2>&1 ||
  fail "VXSETUP.COM failed (status $?): $(cat "$TMP/setup.txt")"
# Everything it writes goes into the menu folder, the save's lock too.
[ -e "$TMP/.velmarix.lock" ] && fail "VXSETUP.COM saved with a lock in its current folder"
grep -q "^Made .*velmarix.dat" "$TMP/setup.txt" || fail "no data file made: $(cat "$TMP/setup.txt")"
"$VXSETUP" --export "$MENU" | grep -qx 'title = "M A I N   M E N U"' ||
  fail "the new data file does not hold the built-in settings"
printf -v program '"%s" \xFE %%1 %%2\r' "$(windows_path "$WINDOWS_BUILD/velmarix.exe")"
LC_ALL=C grep -qaxF "$program" "$MENU/M.BAT" || fail "M.BAT does not start the menu: $(cat -v "$MENU/M.BAT")"

# --mono: the monochrome marker in M.BAT and monochrome colours in the data
# file; --sample: the sample menus.
(cd "$TMP" && run_wine "$WINDOWS_BUILD/VXSETUP.COM" --mono --sample mono) >"$TMP/setup.txt" 2>&1 ||
  fail "VXSETUP.COM --mono --sample failed (status $?): $(cat "$TMP/setup.txt")"
LC_ALL=C grep -qa $'" \xFD %1 %2\r$' "$TMP/mono/M.BAT" ||
  fail "M.BAT does not start a monochrome menu: $(cat -v "$TMP/mono/M.BAT")"
"$VXSETUP" --export "$TMP/mono" >"$TMP/mono.txt"
grep -qx 'highlight_colour = 0x7000' "$TMP/mono.txt" || fail "no monochrome colours: $(cat "$TMP/mono.txt")"
grep -qx 'name = "Files"' "$TMP/mono.txt" || fail "no sample menus: $(cat "$TMP/mono.txt")"

# Without velmarix.exe beside it, VXSETUP.COM says so and makes nothing.
mkdir "$TMP/lone"
cp "$WINDOWS_BUILD/VXSETUP.COM" "$TMP/lone/"
(cd "$TMP" && run_wine "$TMP/lone/VXSETUP.COM" made) >"$TMP/setup.txt" 2>&1 &&
  fail "VXSETUP.COM went on without velmarix.exe"
grep -q "velmarix.exe is not beside VXSETUP.COM" "$TMP/setup.txt" ||
  fail "VXSETUP.COM did not say what is missing: $(cat "$TMP/setup.txt")"
[ -e "$TMP/made" ] && fail "VXSETUP.COM made a folder without velmarix.exe"

# A folder in the data file's place is no data file to keep: VXSETUP.COM
# says what it is, fails and writes no M.BAT.
mkdir -p "$TMP/odd/velmarix.dat"
(cd "$TMP" && run_wine "$WINDOWS_BUILD/VXSETUP.COM" "$(windows_path "$TMP/odd")") >"$TMP/setup.txt" 2>&1 &&
  fail "VXSETUP.COM took a folder for a data file: $(cat "$TMP/setup.txt")"
grep -qF "velmarix.dat is a folder, not a data file" "$TMP/setup.txt" ||
  fail "VXSETUP.COM did not say the data file is a folder: $(cat "$TMP/setup.txt")"
[ -e "$TMP/odd/M.BAT" ] && fail "VXSETUP.COM wrote M.BAT beside a folder named velmarix.dat"

# Two menus; the entries of the second write which of them ran into the menu
# folder, where batch.bat lies (%~dp0).
cat >"$TMP/menus.txt" <<'TEXT'
[menu]
name = "Tools"
[entry]
name = "Nothing"
drive = "z"
command = "rem"
[menu]
name = "Notes"
[entry]
name = "Write one"
drive = "z"
command = "echo one>\"%~dp0note.txt\""
[entry]
name = "Write two"
drive = "z"
command = "echo two>\"%~dp0note.txt\""
TEXT
"$VXSETUP" --import "$TMP/menus.txt" "$MENU" >/dev/null || fail "the menus could not be imported"

# Run again in the folder, VXSETUP.COM leaves the data file as it is.
cp "$MENU/velmarix.dat" "$TMP/before.dat"
(cd "$MENU" && run_wine "$WINDOWS_BUILD/VXSETUP.COM" >"$TMP/setup.txt" 2>&1) ||
  fail "VXSETUP.COM failed on an existing folder (status $?): $(cat "$TMP/setup.txt")"
grep -q "already exists; it was left unchanged" "$TMP/setup.txt" ||
  fail "VXSETUP.COM did not say it kept the data file: $(cat "$TMP/setup.txt")"
tr -d '\r' <"$TMP/setup.txt" | grep -qx "  M" || fail "not told to start M: $(cat "$TMP/setup.txt")"
cmp -s "$MENU/velmarix.dat" "$TMP/before.dat" || fail "VXSETUP.COM changed an existing data file"

# A kiosk's quoting is for a POSIX shell and protects nothing in cmd: asked
# for one, the menu refuses to start instead of starting open.
(cd "$MENU" && VELMARIX_KIOSK=1 run_wine cmd /c M.BAT) >"$TMP/kiosk.txt" 2>&1
grep -q "there is no kiosk on Windows" "$TMP/kiosk.txt" ||
  fail "a kiosk was asked for and not refused: $(cat "$TMP/kiosk.txt")"
[ -e "$MENU/batch.bat" ] && fail "a refused menu left a batch.bat"

start_menu_bat "$MENU"

# The menu paints: its frame, title, menus and key help.
wait_for_menu 60
for text in "╔═" "M A I N   M E N U" "Tools" "Notes"; do
  shows "$text" || fail "the menu shows no $text"
done

# What the entry wrote, as cmd's echo writes it: the text and CR LF.
note_says() { [ "$(cat "$MENU/note.txt" 2>/dev/null)" = "$1"$'\r' ]; }

# The second entry of the second menu writes "two".
keys Down Enter Down Enter
wait_until 20 note_says two || fail "note.txt holds $(cat -v "$MENU/note.txt" 2>&1)"
# The note is written after the script cleared the screen, so the menu that
# shows now is the one called back.
wait_for_menu 20
shows "Write two" || fail "the menu came back without the Notes entries"
rm "$MENU/note.txt"
# On the same highlight, Enter starts the same entry again; on the first
# menu it would only move into the entry column.
keys Enter
wait_until 20 note_says two || fail "not the same entry: $(cat -v "$MENU/note.txt" 2>&1)"
wait_for_menu 20

# Left goes back to the menu column, Esc there quits: the Exit to Dos entry
# runs and cmd ends.
keys Left Escape
wait_until 20 shows "cmd ended with status" || fail "cmd did not end after Quit"
shows "HOME END ESC ENTER" && fail "the menu is still on the screen"
echo PASS
