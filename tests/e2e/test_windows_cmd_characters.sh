# The Windows build under wine: cmd takes the names and folders of batch.bat
# as text. From a menu folder named "R&D 100%", an entry named
# "A&B 50% > x" that runs in that same folder is started: the loading line
# shows the name as typed, no file x is made, the entry runs in its folder,
# and the script changes back to the menu folder, whose menu comes back.
source "$(dirname "$0")/windows_lib.sh"

MENU="$TMP/R&D 100%"
(cd "$TMP" && run_wine "$WINDOWS_BUILD/VXSETUP.COM" "$(windows_path "$MENU")") >"$TMP/setup.txt" 2>&1 ||
  fail "VXSETUP.COM failed (status $?): $(cat "$TMP/setup.txt")"

# The entry's folder is the menu folder, below the root of Z:, when it fits
# the field (31 characters; the temporary folder may be long), else the root.
below_root=$(windows_path "$MENU")
below_root=${below_root#Z:\\}
[ "${#below_root}" -le 31 ] || below_root=""
# The entry writes the folder it runs in (cmd's cd alone) into the file that
# %VX_WHERE% names, outside the menu folder (wine's cmd expands a percent
# sign again in what %~dp0 gives), and pauses, so that the loading line can
# be read.
export VX_WHERE
VX_WHERE=$(windows_path "$TMP/where.txt")
cat >"$TMP/menus.txt" <<TEXT
[menu]
name = "Lab"
[entry]
name = "A&B 50% > x"
drive = "z"
directory = "${below_root//\\/\\\\}"
command = "cd>\\"%VX_WHERE%\\""
pause = "y"
TEXT
"$VXSETUP" --import "$TMP/menus.txt" "$MENU" >/dev/null || fail "the menus could not be imported"

start_menu_bat "$MENU"
wait_for_menu 60
keys Enter Enter
wait_for "Loading A&B 50% > x . . ." 20
wait_for "Press any key" 20
expected="Z:\\$below_root"
[ "$(cat "$TMP/where.txt")" = "$expected"$'\r' ] ||
  fail "the entry ran in $(cat -v "$TMP/where.txt"), not in $expected"
keys Enter
# The script changed back to "R&D 100%" and called M.BAT there again.
wait_for_menu 20
shows "A&B 50% > x" || fail "the menu came back without its entry"
for stray in "$MENU/x" "$TMP/x" "$MENU/ x . . ." "$TMP/R"; do
  [ -e "$stray" ] && fail "cmd took part of a name for a command: $stray was made"
done

keys Left Escape
wait_until 20 shows "cmd ended with status" || fail "cmd did not end after Quit"
echo PASS
