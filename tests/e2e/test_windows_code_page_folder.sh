# The Windows build under wine: a menu folder whose name the console's code
# page (437) cannot spell, "Меню €", is named in batch.bat by its short
# (8.3) name, so an entry started there comes back to the menu; VXSETUP.COM
# names velmarix.exe in it the same way. Skips where wine gives the folder
# no short name.
source "$(dirname "$0")/windows_lib.sh"

# The programs lie in the menu folder too, so that VXSETUP.COM writes the
# folder's short name into M.BAT, which the code page cannot spell either.
MENU="$TMP/Меню €"
mkdir "$MENU"
cp "$WINDOWS_BUILD/velmarix.exe" "$WINDOWS_BUILD/VXSETUP.COM" "$MENU/"
(cd "$MENU" && run_wine "$MENU/VXSETUP.COM") >"$TMP/setup.txt" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
  grep -q "cannot be written in the console's code page" "$TMP/setup.txt" &&
    skip "wine gives \"$MENU\" no short name: $(cat "$TMP/setup.txt")"
  fail "VXSETUP.COM failed (status $status): $(cat "$TMP/setup.txt")"
fi
# The short name, from the program's path in M.BAT: "Z:\...\SHORT\velmarix.exe".
short=$(LC_ALL=C grep -ao '[^\\]*\\velmarix\.exe"' "$MENU/M.BAT")
short=${short%%\\*}
[ -n "$short" ] && LC_ALL=C grep -q '^[ -~]*$' <<<"$short" ||
  fail "M.BAT does not name velmarix.exe by an ASCII short name: $(cat -v "$MENU/M.BAT")"

cat >"$TMP/menus.txt" <<'TEXT'
[menu]
name = "Tools"
[entry]
name = "Write a note"
drive = "z"
command = "echo here>\"%~dp0note.txt\""
TEXT
"$VXSETUP" --import "$TMP/menus.txt" "$MENU" >/dev/null || fail "the menus could not be imported"

start_menu_bat "$MENU"
wait_for_menu 60
keys Enter Enter
wait_until 20 test -e "$MENU/note.txt" || fail "the entry did not run"
wait_for_menu 20
shows "Write a note" || fail "the menu came back without its entry"
LC_ALL=C grep -qaF "\\$short" "$MENU/batch.bat" ||
  fail "batch.bat does not name the folder by its short name $short: $(cat -v "$MENU/batch.bat")"

keys Left Escape
wait_until 20 shows "cmd ended with status" || fail "cmd did not end after Quit"
echo PASS
