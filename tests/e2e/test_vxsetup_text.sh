# vxsetup moves a folder's menus to text and back: export, edit, import; a
# bad text is refused line by line and leaves the data file as it was; the
# passwords travel only when asked for.
source "$(dirname "$0")/wrapper_lib.sh"
VXSETUP="$BUILD/vxsetup"

"$VXSETUP" --sample "$TMP/menus" >/dev/null || fail "vxsetup --sample failed"
data="$TMP/menus/velmarix.dat"
"$VXSETUP" --export "$TMP/menus" >"$TMP/menus.txt" || fail "export failed"
grep -qx 'title = "M A I N   M E N U"' "$TMP/menus.txt" || fail "no title line in the export"

# Export then import gives the same bytes.
cp "$data" "$TMP/before.dat"
"$VXSETUP" --import "$TMP/menus.txt" "$TMP/menus" >/dev/null || fail "import of the export failed"
cmp -s "$data" "$TMP/before.dat" || fail "export and import changed the data file"

# An edited text, read from standard input, replaces the file.
sed 's/^title = .*/title = "Lab ╬ é"/' "$TMP/menus.txt" |
  "$VXSETUP" --import - "$TMP/menus" >/dev/null || fail "import from standard input failed"
"$VXSETUP" --export "$TMP/menus" | grep -qx 'title = "Lab ╬ é"' || fail "the new title did not arrive"
cp "$data" "$TMP/before.dat"

# A bad text: each bad line named, status 1, the file untouched.
printf 'title = "%s"\nbogus = 1\n' "$(printf 'x%.0s' $(seq 64))" >"$TMP/bad.txt"
if "$VXSETUP" --import "$TMP/bad.txt" "$TMP/menus" 2>"$TMP/errors.txt"; then
  fail "a bad text was imported"
fi
grep -qF "$TMP/bad.txt:1: " "$TMP/errors.txt" || fail "line 1 not named: $(cat "$TMP/errors.txt")"
grep -qF "$TMP/bad.txt:2: " "$TMP/errors.txt" || fail "line 2 not named: $(cat "$TMP/errors.txt")"
cmp -s "$data" "$TMP/before.dat" || fail "a refused import changed the data file"

# Passwords: left out unless asked for; an import without them keeps them.
printf 'program_password = "secret"\n' | "$VXSETUP" --import - "$TMP/menus" >/dev/null ||
  fail "import of a password failed"
"$VXSETUP" --export "$TMP/menus" | grep -q secret && fail "a password was exported unasked"
"$VXSETUP" --export --passwords "$TMP/menus" | grep -qx 'program_password = "secret"' ||
  fail "--passwords left the password out"
"$VXSETUP" --export "$TMP/menus" | "$VXSETUP" --import - "$TMP/menus" >/dev/null
"$VXSETUP" --export --passwords "$TMP/menus" | grep -qx 'program_password = "secret"' ||
  fail "an import without passwords dropped the password"

# A password that other users may read is warned of, with the way out;
# --hash-passwords moves both passwords into velmarix.hash and out of the
# data file, and the export then carries only the hash.
chmod 644 "$data"
"$VXSETUP" "$TMP/menus" 2>"$TMP/warning.txt" >/dev/null
grep -qF "vxsetup --hash-passwords $TMP/menus" "$TMP/warning.txt" ||
  fail "no warning of a readable password: $(cat "$TMP/warning.txt")"
# While another session holds the save lock, --hash-passwords gives up
# after its wait, says why and changes nothing. The holder is the process
# that $! names.
LOCK="$TMP/menus/.velmarix.lock"
[ -e "$LOCK" ] || fail "the imports made no save lock"
bash -c 'exec 9<"$0" && flock 9 && exec sleep 600' "$LOCK" &
holder=$!
BACKGROUND+=("$holder")
lock_held() { ! flock -n "$LOCK" true; }
wait_until 5 lock_held || fail "the lock was not taken"
cp "$data" "$TMP/before.dat"
status=0
"$VXSETUP" --hash-passwords "$TMP/menus" >"$TMP/held.txt" 2>&1 || status=$?
[ "$status" = 1 ] || fail "--hash-passwords under a held lock ended with status $status"
[ "$(cat "$TMP/held.txt")" = "vxsetup: cannot write $data: another session is saving the menus" ] ||
  fail "--hash-passwords under a held lock said: $(cat "$TMP/held.txt")"
cmp -s "$data" "$TMP/before.dat" || fail "--hash-passwords under a held lock changed the data file"
[ -e "$TMP/menus/velmarix.hash" ] && fail "--hash-passwords under a held lock wrote velmarix.hash"
kill "$holder"
wait "$holder" 2>/dev/null
"$VXSETUP" --hash-passwords "$TMP/menus" >/dev/null || fail "--hash-passwords failed"
grep -qa secret "$data" && fail "the data file still holds the password"
[ "$(head -c 3 "$TMP/menus/velmarix.hash")" = '$y$' ] || fail "no hash of the program password"
"$VXSETUP" --export --passwords "$TMP/menus" 2>"$TMP/warning.txt" >"$TMP/hashed.txt"
grep -q '^program_password_hash = "\$y\$' "$TMP/hashed.txt" || fail "the export carries no hash"
grep -q secret "$TMP/hashed.txt" && fail "the export carries the password"
[ -s "$TMP/warning.txt" ] && fail "a hashed menu was warned of: $(cat "$TMP/warning.txt")"

"$VXSETUP" --version | grep -qx "vxsetup (velmarix) [0-9.]*" || fail "no version"
echo PASS
