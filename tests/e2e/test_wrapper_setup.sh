# vxsetup makes a menu folder with the sample menus, never overwrites a data
# file and takes no folder for one; m passes its position arguments and the display marker on, and
# never runs an old launch script when the menu fails.
source "$(dirname "$0")/wrapper_lib.sh"
VXSETUP="$BUILD/vxsetup"

out=$(env -u NO_COLOR TERM=xterm-256color "$VXSETUP" --sample "$TMP/menus") || fail "vxsetup failed"
[ -s "$TMP/menus/velmarix.dat" ] || fail "no data file"
grep -qF "Start the menu with:" <<<"$out" || fail "no start hint: $out"
grep -qF "VELMARIX_HOME=$TMP/menus" <<<"$out" || fail "the hint does not name the folder: $out"
cp "$TMP/menus/velmarix.dat" "$TMP/first.dat"
"$VXSETUP" --mono "$TMP/menus" >/dev/null || fail "second vxsetup failed"
cmp -s "$TMP/first.dat" "$TMP/menus/velmarix.dat" || fail "vxsetup changed an existing data file"

# A folder in the data file's place is no data file to keep: vxsetup says
# what it is and fails.
mkdir -p "$TMP/odd/velmarix.dat"
"$VXSETUP" "$TMP/odd" >"$TMP/odd.txt" 2>&1 && fail "vxsetup took a folder for a data file: $(cat "$TMP/odd.txt")"
grep -qxF "vxsetup: $TMP/odd/velmarix.dat is a folder, not a data file; remove or rename it, or choose another folder." \
  "$TMP/odd.txt" || fail "vxsetup did not say the data file is a folder: $(cat "$TMP/odd.txt")"

# Position arguments: menu 1 (System), entry 2 (Uptime and load).
start_m TERM=xterm-256color -- $'\xb1' $'\xb2'
wait_for_menu
wait_for_highlight "System"
wait_for_highlight "Uptime and load"
keys Escape Escape
wait_for "m ended with status 0"
tmx kill-server

# NO_COLOR and --mono give the monochrome marker: the file's brown
# highlight is then drawn without colour.
for way in "NO_COLOR=1 --" "-- --mono"; do
  # shellcheck disable=SC2086
  start_m TERM=xterm-256color $way
  wait_for_menu
  colour_screen | grep -q '43m' && fail "colour on a monochrome display ($way)"
  keys Escape
  wait_for "m ended with status 0"
  tmx kill-server
done

# A menu that fails (positions out of range) ends m with its status. A
# launch script in the menu folder is none of m's: never carried out, never
# removed.
printf '@echo off\r\ncls\r\necho Loading Stale . . .\r\nc:\r\ncd %s\r\ntouch stale-ran' \
  "$TMP/menus" >"$TMP/menus/batch.bat"
cp "$TMP/menus/batch.bat" "$TMP/stale.bat"
start_m TERM=xterm-256color -- $'\xc0' $'\xc0'
wait_for "m ended with status"
shows "m ended with status 0" && fail "m ended with status 0 after a failed menu"
[ -e "$TMP/menus/stale-ran" ] && fail "an old batch.bat was carried out"
cmp -s "$TMP/stale.bat" "$TMP/menus/batch.bat" || fail "m touched the batch.bat of the menu folder"
echo PASS
