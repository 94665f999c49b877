# vxsetup --system on a folder that another user owned takes it from them:
# its data file, hash file and help file become root's, a data file or hash
# file they keep open for writing, and a lock they hold,
# reach nothing that root serves afterwards. Folders and files it cannot
# make safe are refused with the reason, and left as they were.
source "$(dirname "$0")/wrapper_lib.sh"
needs_root "the test makes a folder of another user and takes it"

programs_for nobody
VXSETUP="$TMP/bin/vxsetup"
DIR="$TMP/menus"
mkdir -m 700 "$DIR"
chown nobody:nogroup "$DIR"
store_file menu=Lab "Uptime|c||uptime|n|y|n|n" >"$TMP/lab.dat"
store_file menu=Own "Planted|c||planted-command|n|y|n|n" >"$TMP/planted.dat"
chmod 644 "$TMP/lab.dat" "$TMP/planted.dat"

# The former owner's menu, hashed, with a lock and a stale temporary file;
# an ACL of the folder lets them write it by another way too.
"${AS_NOBODY[@]}" cp "$TMP/lab.dat" "$DIR/velmarix.dat"
"${AS_NOBODY[@]}" "$VXSETUP" --hash-passwords "$DIR" >/dev/null || fail "nobody could not hash"
"${AS_NOBODY[@]}" touch "$DIR/velmarix.dat.Xy12Zq"
# Their help lines are the menu's too.
printf '[menu "Lab"]\nhelp = "Lab tools"\n' | "${AS_NOBODY[@]}" tee "$DIR/velmarix.ini" >/dev/null
[ "$(stat -c '%U %a' "$DIR/.velmarix.lock")" = "nobody 600" ] || fail "no lock of nobody's"
ACLS=0
if command -v setfacl >/dev/null && setfacl -m u:nobody:rwx,d:u:nobody:rwx "$DIR" 2>/dev/null; then
  ACLS=1
fi
inode_before=$(stat -c %i "$DIR/velmarix.dat")
lock_inode=$(stat -c %i "$DIR/.velmarix.lock")

# They keep both files open for writing and the lock locked, and write once
# told to.
cat >"$TMP/keeper.sh" <<KEEPER
exec 3<>"$DIR/velmarix.dat" 4<>"$DIR/velmarix.hash" 5<>"$DIR/.velmarix.lock"
flock -x 5
touch "$TMP/out/holding"
while [ ! -e "$TMP/out/write" ]; do sleep 0.1; done
cat "$TMP/planted.dat" >&3
printf 'planted hash\n' >&4
touch "$TMP/out/written"
exec sleep 600
KEEPER
mkdir -m 1777 "$TMP/out"
"${AS_NOBODY[@]}" bash "$TMP/keeper.sh" &
BACKGROUND+=($!)
wait_for_file "$TMP/out/holding"

"$VXSETUP" --system "$DIR" >"$TMP/system.log" 2>&1 || fail "vxsetup --system: $(cat "$TMP/system.log")"
grep -qxF "Mended $DIR: owned by root, mode 0755; velmarix.dat and velmarix.hash mode 0644." \
  "$TMP/system.log" || fail "vxsetup --system said: $(cat "$TMP/system.log")"
for f in ". 755" "velmarix.dat 644" "velmarix.hash 644" "velmarix.ini 644"; do
  [ "$(stat -c '%a %U %G' "$DIR/${f% *}")" = "${f#* } root root" ] ||
    fail "$f: $(stat -c '%a %U %G' "$DIR/${f% *}")"
done
[ "$(stat -c %i "$DIR/velmarix.dat")" != "$inode_before" ] || fail "the data file kept its inode"
[ -e "$DIR/velmarix.dat.Xy12Zq" ] && fail "nobody's temporary file is still there"
if [ -e "$DIR/.velmarix.lock" ]; then
  [ "$(stat -c '%U %a' "$DIR/.velmarix.lock")" = "root 600" ] ||
    fail "the lock is $(stat -c '%U %a' "$DIR/.velmarix.lock")"
fi
if [ "$ACLS" = 1 ]; then
  getfacl -cp "$DIR" | grep -q nobody && fail "the folder keeps an ACL: $(getfacl -cp "$DIR")"
fi
"${AS_NOBODY[@]}" touch "$DIR/new" 2>/dev/null && fail "nobody can still write the folder"

touch "$TMP/out/write"
wait_for_file "$TMP/out/written"
"$VXSETUP" --export "$DIR" >"$TMP/served.txt" 2>&1 || fail "vxsetup --export: $(cat "$TMP/served.txt")"
grep -q Uptime "$TMP/served.txt" || fail "the menu is lost: $(cat "$TMP/served.txt")"
grep -qxF 'help = "Lab tools"' "$TMP/served.txt" || fail "the help lines are lost: $(cat "$TMP/served.txt")"
grep -q planted "$TMP/served.txt" && fail "the kept descriptor wrote the menu root serves"
grep -q planted "$DIR/velmarix.hash" && fail "the kept descriptor wrote the hash file"

# Their lock is still held, on a file that is no longer the lock.
grep -qE "FLOCK +ADVISORY +WRITE +[0-9]+ +[0-9a-f]+:[0-9a-f]+:$lock_inode " /proc/locks ||
  fail "nobody's lock is no longer held"
sed 's/Uptime/Load/' "$TMP/served.txt" >"$TMP/root.txt"
"$VXSETUP" --import "$TMP/root.txt" "$DIR" >"$TMP/import.log" 2>&1 ||
  fail "vxsetup --import while nobody holds the old lock: $(cat "$TMP/import.log")"
"$VXSETUP" --export "$DIR" | grep -q Load || fail "the import wrote nothing"

# What cannot be made safe is refused, with the reason; nothing is mended.
refused() {
  local dir=$1 expected=$2 out
  out=$("$VXSETUP" --system "$dir" 2>&1) && fail "vxsetup --system took $dir: $out"
  [ "$out" = "$expected" ] || fail "vxsetup --system $dir said: $out"
}
mkdir -m 777 "$TMP/open"
refused "$TMP/open/menus" \
  "vxsetup: refusing $TMP/open/menus: $TMP/open is writable by every user (mode 0777)."
[ -e "$TMP/open/menus" ] && fail "a folder was made in a folder every user can write"

# A data file that is another name of a file elsewhere would show that file.
printf 'secret\n' >"$TMP/secret"
chmod 600 "$TMP/secret"
mkdir -m 700 "$TMP/linked"
ln "$TMP/secret" "$TMP/linked/velmarix.dat"
chown -h nobody "$TMP/linked"
refused "$TMP/linked" "vxsetup: refusing $TMP/linked: $TMP/linked/velmarix.dat has 2 hard links; put a file of its own there."
[ "$(stat -c '%a %U' "$TMP/secret")" = "600 root" ] || fail "the other name's file was given away"

mkdir -m 700 "$TMP/symlinked"
ln -s "$TMP/secret" "$TMP/symlinked/velmarix.hash"
chown -h nobody "$TMP/symlinked" "$TMP/symlinked/velmarix.hash"
refused "$TMP/symlinked" "vxsetup: $TMP/symlinked/velmarix.hash is a symbolic link; put the file itself there."
echo PASS
