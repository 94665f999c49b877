# A menu text kept in configuration management and pushed again and again:
# an export that failed never empties a menu, the same text writes nothing
# and says "unchanged", --check names every error with its line, --dry-run
# tells what would change by its words and its exit status, the export is
# the same bytes every time, and vxsetup refuses what m would refuse, in
# m's words.
source "$(dirname "$0")/wrapper_lib.sh"
VXSETUP="$BUILD/vxsetup"
MENUS="$TMP/menus"
DATA="$MENUS/velmarix.dat"
HASH="$MENUS/velmarix.hash"

"$VXSETUP" --sample "$MENUS" >/dev/null || fail "vxsetup --sample failed"
menu_count() { "$VXSETUP" --export "$1" | grep -c '^\[menu\]$'; }
[ "$(menu_count "$MENUS")" = 3 ] || fail "the sample has $(menu_count "$MENUS") menus"

# An export of a folder that is not there prints nothing on stdout; the
# import of that nothing is refused, with its reason, and the menus stay.
folder_listing "$MENUS" >"$TMP/before.txt"
status=0
"$VXSETUP" --export --passwords "$TMP/TYPO" 2>/dev/null |
  "$VXSETUP" --import - "$MENUS" >"$TMP/out.txt" 2>"$TMP/err.txt" || status=$?
[ "$status" = 1 ] || fail "the import of a failed export ended with status $status"
grep -qxF "standard input: the text gives no settings and no sections; importing it would leave no menus (--allow-empty imports it all the same)" \
  "$TMP/err.txt" || fail "the refusal said: $(cat "$TMP/err.txt")"
[ -s "$TMP/out.txt" ] && fail "the refused import said on stdout: $(cat "$TMP/out.txt")"
folder_listing "$MENUS" | diff "$TMP/before.txt" - || fail "the refused import changed the folder"
# So is a text of comments and blank lines alone, unless --allow-empty
# says that no menus is what is meant.
printf '# nothing yet\n\n   \n' >"$TMP/empty.txt"
"$VXSETUP" --import "$TMP/empty.txt" "$MENUS" >/dev/null 2>&1 && fail "a text of comments was imported"
folder_listing "$MENUS" | diff "$TMP/before.txt" - || fail "the refused comments changed the folder"
cp -a "$MENUS" "$TMP/emptied"
"$VXSETUP" --import "$TMP/empty.txt" --allow-empty "$TMP/emptied" >/dev/null ||
  fail "--allow-empty did not import"
[ "$(menu_count "$TMP/emptied")" = 0 ] || fail "--allow-empty left menus"

# The same text twice, clear passwords in a hashed menu included: the
# second import writes neither file and says so on its first line.
"$VXSETUP" --hash-passwords "$MENUS" >/dev/null || fail "--hash-passwords failed"
"$VXSETUP" --export --passwords "$MENUS" |
  sed -e 's/^program_password_hash = .*/program_password = "prog1"/' \
    -e 's/^config_password_hash = .*/config_password = "secret1"/' >"$TMP/fleet.txt"
grep -qx 'config_password = "secret1"' "$TMP/fleet.txt" || fail "no clear password in the text"
"$VXSETUP" --import "$TMP/fleet.txt" "$MENUS" >"$TMP/out.txt" || fail "the first import failed"
[ "$(head -n 1 "$TMP/out.txt")" = changed ] || fail "the first import said: $(cat "$TMP/out.txt")"
files_state() { stat -c '%n %i %y %s' "$DATA" "$HASH"; }
files_state >"$TMP/state.txt"
for text in "$TMP/fleet.txt" "$TMP/fleet.txt"; do
  "$VXSETUP" --import "$text" "$MENUS" >"$TMP/out.txt" || fail "the import again failed"
  [ "$(head -n 1 "$TMP/out.txt")" = unchanged ] ||
    fail "the same text again said: $(cat "$TMP/out.txt")"
  files_state | diff "$TMP/state.txt" - || fail "the same text again touched the files"
done
# Without passwords, and from the folder's own export, the same.
"$VXSETUP" --export "$MENUS" >"$TMP/plain.txt"
"$VXSETUP" --import "$TMP/plain.txt" "$MENUS" >"$TMP/out.txt" || fail "the plain import failed"
[ "$(head -n 1 "$TMP/out.txt")" = unchanged ] || fail "the plain text said: $(cat "$TMP/out.txt")"
files_state | diff "$TMP/state.txt" - || fail "the plain text touched the files"
# The passwords are still those of the text.
"$VXSETUP" --export --passwords "$MENUS" >"$TMP/hashed.txt"
"$VXSETUP" --import "$TMP/fleet.txt" --dry-run "$MENUS" >/dev/null ||
  fail "the clear passwords no longer match their hashes"

# The export is the same bytes every time, hashes included.
"$VXSETUP" --export --passwords "$MENUS" | cmp -s - "$TMP/hashed.txt" || fail "two exports differ"
"$VXSETUP" --export "$MENUS" | cmp -s - "$TMP/plain.txt" || fail "two plain exports differ"

# --check: every error with its line, as FILE:LINE: MESSAGE, status 1.
cat >"$TMP/three.txt" <<'TEXT'
title = "Lab"
saver_seconds = 40000
[Menu]
name = "Editors
[entry]
name = "Vim"
config_password = "x"
config_password_hash = ""
TEXT
status=0
"$VXSETUP" --check "$TMP/three.txt" >"$TMP/out.txt" 2>"$TMP/err.txt" || status=$?
[ "$status" = 1 ] || fail "--check of a bad text ended with status $status"
cat >"$TMP/expected.txt" <<EXPECTED
$TMP/three.txt:2: saver_seconds 40000 is out of range 0-32767
$TMP/three.txt:3: unknown section [Menu]; did you mean [menu]?
$TMP/three.txt:4: the text of name has no closing quote
$TMP/three.txt:7: unknown key "config_password" in [entry]
$TMP/three.txt:8: unknown key "config_password_hash" in [entry]
EXPECTED
diff "$TMP/expected.txt" "$TMP/err.txt" || fail "--check reported other errors"
[ -s "$TMP/out.txt" ] && fail "--check said on stdout: $(cat "$TMP/out.txt")"
# Standard input is named as the import names it; a good text says nothing.
"$VXSETUP" --check - <"$TMP/three.txt" 2>&1 | grep -qxF \
  "standard input:4: the text of name has no closing quote" || fail "--check - named no line"
"$VXSETUP" --check "$TMP/fleet.txt" >"$TMP/out.txt" 2>&1 || fail "--check refused a good text"
[ -s "$TMP/out.txt" ] && fail "--check of a good text said: $(cat "$TMP/out.txt")"
# A clear password beside its own hash line is an error, not a guess.
printf 'config_password = "a"\nconfig_password_hash = ""\n' >"$TMP/both.txt"
"$VXSETUP" --check "$TMP/both.txt" 2>&1 | grep -qF "$TMP/both.txt:2: config_password_hash and config_password (line 1) are both given" ||
  fail "a clear password with its hash was taken"

# --dry-run writes nothing: status 0 and "unchanged" when nothing would
# change, status 2 and a line for each change when something would, 1 for
# a bad text.
status=0
"$VXSETUP" --import "$TMP/fleet.txt" --dry-run "$MENUS" >"$TMP/out.txt" || status=$?
[ "$status" = 0 ] || fail "a dry run of the same text ended with status $status"
[ "$(cat "$TMP/out.txt")" = unchanged ] || fail "a dry run of the same text said: $(cat "$TMP/out.txt")"
sed -e 's/^title = .*/title = "Lab"/' -e 's/^name = "Shell"$/name = "Shells"/' \
  -e 's/^config_password = .*/config_password = "other"/' "$TMP/fleet.txt" >"$TMP/edited.txt"
printf '[menu]\nname = "Games"\n[entry]\nname = "Tetris"\n' >>"$TMP/edited.txt"
folder_listing "$MENUS" >"$TMP/before.txt"
status=0
"$VXSETUP" --import "$TMP/edited.txt" --dry-run "$MENUS" >"$TMP/out.txt" || status=$?
[ "$status" = 2 ] || fail "a dry run of a change ended with status $status"
cat >"$TMP/expected.txt" <<'EXPECTED'
config_password: changed
settings: title "M A I N   M E N U" -> "Lab"
menu "Shells": name "Shell" -> "Shells"
menu "Games": added as menu 4, with 1 entry
EXPECTED
diff "$TMP/expected.txt" "$TMP/out.txt" || fail "the dry run told other changes"
folder_listing "$MENUS" | diff "$TMP/before.txt" - || fail "a dry run changed the folder"
status=0
"$VXSETUP" --import "$TMP/three.txt" --dry-run "$MENUS" >/dev/null 2>&1 || status=$?
[ "$status" = 1 ] || fail "a dry run of a bad text ended with status $status"
"$VXSETUP" --import "$TMP/edited.txt" "$MENUS" | head -n 1 | grep -qx changed ||
  fail "the import of the change did not say changed"

# A data file marked read-only is the word of whoever marked it: an import
# that would change it is refused, and says why, for root too.
chmod 444 "$DATA"
cp "$DATA" "$TMP/before.dat"
status=0
"$VXSETUP" --import "$TMP/fleet.txt" "$MENUS" >/dev/null 2>"$TMP/err.txt" || status=$?
[ "$status" = 1 ] || fail "an import over a read-only file ended with status $status"
grep -qxF "vxsetup: cannot write $DATA: it is marked read-only (mode 0444); give its owner write permission (chmod u+w) to let it be replaced" \
  "$TMP/err.txt" || fail "the read-only refusal said: $(cat "$TMP/err.txt")"
cmp -s "$DATA" "$TMP/before.dat" || fail "a read-only data file was replaced"
chmod 600 "$DATA"

# A folder that m would refuse gets nothing: no data file, no "start the
# menu with", and m's own words.
mkdir "$TMP/open"
chmod 777 "$TMP/open"
VELMARIX_HOME="$TMP/open" "$BUILD/m" 2>"$TMP/m.txt" </dev/null && fail "m took a folder open to all"
for form in "--sample" "--import $TMP/fleet.txt"; do
  status=0
  # shellcheck disable=SC2086
  "$VXSETUP" $form "$TMP/open" >"$TMP/out.txt" 2>"$TMP/err.txt" || status=$?
  [ "$status" = 1 ] || fail "vxsetup $form into a folder open to all ended with status $status"
  [ "$(sed 's/^vxsetup: /m: /' "$TMP/err.txt")" = "$(cat "$TMP/m.txt")" ] ||
    fail "vxsetup $form said: $(cat "$TMP/err.txt"); m says: $(cat "$TMP/m.txt")"
  [ -s "$TMP/out.txt" ] && fail "vxsetup $form said on stdout: $(cat "$TMP/out.txt")"
  [ -z "$(ls -A "$TMP/open")" ] || fail "vxsetup $form wrote into the folder: $(ls -A "$TMP/open")"
done
echo PASS
