# Help lines: given in the menu text, kept by vxsetup --import in
# velmarix.ini beside a data file whose bytes they never change, written
# once for the same text, and shown by m on the banner's row while their
# menu or entry is highlighted, the banner back elsewhere; help lines pushed
# while m is open show within about two seconds.
source "$(dirname "$0")/wrapper_lib.sh"
VXSETUP="$BUILD/vxsetup"
MENUS="$TMP/menus"
DATA="$MENUS/velmarix.dat"
INI="$MENUS/velmarix.ini"
BANNER="VELMARIX.EXE 1.0  Menu Program  -  free software by its developers"

cat >"$TMP/plain.txt" <<'TEXT'
[menu]
name = "Editors"
[entry]
name = "Vim"
command = "true"
[entry]
name = "Vim"
command = "false"
[menu]
name = "Games"
TEXT
"$VXSETUP" --import "$TMP/plain.txt" "$MENUS" >/dev/null || fail "the import without help lines failed"
[ -e "$INI" ] && fail "a text without help lines made $INI"
cp "$DATA" "$TMP/plain.dat"

# The same menus with help lines: the data file stays as it was.
awk '{ print }
  /^name = "Editors"$/ { print "help = \"Programs that change text files\"" }
  /^command = "false"$/ { print "help = \"The second Vim, caf\303\251 \\\"au lait\\\"\"" }' \
  "$TMP/plain.txt" >"$TMP/help.txt"
"$VXSETUP" --import "$TMP/help.txt" "$MENUS" >"$TMP/out.txt" || fail "the import with help lines failed"
[ "$(head -n 1 "$TMP/out.txt")" = changed ] || fail "the import said: $(cat "$TMP/out.txt")"
cmp -s "$DATA" "$TMP/plain.dat" || fail "help lines changed the data file"
[ "$(stat -c %a "$INI")" = 644 ] || fail "$INI has mode $(stat -c %a "$INI")"
grep -qxF '[entry "Editors" "Vim" 2]' "$INI" || fail "the second Vim is not named as such: $(cat "$INI")"

# Out again as they came in; the same text writes nothing.
"$VXSETUP" --export "$MENUS" >"$TMP/exported.txt" || fail "the export failed"
grep -qxF 'help = "The second Vim, café \"au lait\""' "$TMP/exported.txt" ||
  fail "the export lacks the entry's help line"
"$VXSETUP" --export "$MENUS" | "$VXSETUP" --import - "$MENUS" >/dev/null || fail "re-import failed"
state() { stat -c '%n %i %y %s' "$DATA" "$INI"; }
state >"$TMP/state.txt"
for text in "$TMP/help.txt" "$TMP/exported.txt"; do
  "$VXSETUP" --import "$text" "$MENUS" >"$TMP/out.txt" || fail "the import again failed"
  [ "$(head -n 1 "$TMP/out.txt")" = unchanged ] || fail "the same text said: $(cat "$TMP/out.txt")"
  state | diff "$TMP/state.txt" - || fail "the same text touched the files"
done
# A dry run names the help line that would change, and writes nothing.
sed 's/Programs that change text files/Text editors/' "$TMP/help.txt" >"$TMP/edited.txt"
status=0
"$VXSETUP" --import "$TMP/edited.txt" --dry-run "$MENUS" >"$TMP/out.txt" || status=$?
[ "$status" = 2 ] || fail "the dry run ended with status $status"
[ "$(cat "$TMP/out.txt")" = 'menu "Editors": help "Programs that change text files" -> "Text editors"' ] ||
  fail "the dry run said: $(cat "$TMP/out.txt")"
state | diff "$TMP/state.txt" - || fail "the dry run touched the files"

banner_row() { plain_screen | sed -n 23p; }
row_shows() { banner_row | grep -qF -- "$1"; }
wait_for_row() { wait_until "${2:-10}" row_shows "$1" || fail "the banner's row shows: $(banner_row) (wanted $1)"; }

start_m --
wait_for_menu
wait_for_row "Programs that change text files"
keys Down
wait_for_row "$BANNER"
keys Up Enter
wait_for_row "$BANNER"
keys Down
wait_for_row 'The second Vim, café "au lait"'
# Pushed while the menu is open, the help file alone.
"$VXSETUP" --import "$TMP/edited.txt" "$MENUS" >/dev/null || fail "the push failed"
cmp -s "$DATA" "$TMP/plain.dat" || fail "the push changed the data file"
keys Left
wait_for_row "Text editors" 3
md5sum "$DATA" "$INI" >"$TMP/files.md5"
keys Escape
wait_for "m ended with status 0"
md5sum -c --quiet "$TMP/files.md5" || fail "quitting changed the files"
echo PASS
