# Saves against the other users of a menu folder. Root's menus are shared
# with a group (its members read them): a member who tries for the save
# lock never holds root's saves up, since the lock is root's alone (0600);
# a save keeps the data file's group and mode, so the members can still
# read the menus. And a data file that the reader mends (a line feed alone
# or a field without its end) in a read-only folder is not written back
# when nothing changed: no error, not a byte or a time changed.
source "$(dirname "$0")/wrapper_lib.sh"
needs_root "the test makes a group with a member and an account that owns a read-only folder"

STAFF="vxs$$"
MEMBER="vxm$$"
A="vxa$$"
add_group "$STAFF"
add_user "$MEMBER" -U -G "$STAFF"
add_user "$A" -U
programs_for "$MEMBER"
mkdir -m 1777 "$TMP/out"
# Runs a command as the member, with its groups: "${AS_MEMBER[@]}" COMMAND
# (setpriv execs it, so $! is the command).
AS_MEMBER=(setpriv --reuid="$MEMBER" --regid="$MEMBER" --init-groups --)

# --- A member's try for the lock, against root's import.
MENUS="$TMP/shared"
LOCK="$MENUS/.velmarix.lock"
mkdir -m 755 "$MENUS"
store_file menu=First >"$MENUS/velmarix.dat"
chgrp "$STAFF" "$MENUS/velmarix.dat"
chmod 644 "$MENUS/velmarix.dat"
# Root's import of the menus with their one menu renamed to $1.
import_as() {
  "$TMP/bin/vxsetup" --export "$MENUS" | sed "s/First\\|Second/$1/" >"$TMP/import.txt"
  "$TMP/bin/vxsetup" --import "$TMP/import.txt" "$MENUS" 2>&1
}
import_as Second >/dev/null || fail "root's first import failed"
[ "$(stat -c '%U %a' "$LOCK")" = "root 600" ] || fail "the lock file is $(stat -c '%U:%G %a' "$LOCK")"
# The member tries, again and again, to open the lock and hold it shared.
"${AS_MEMBER[@]}" bash -c '
  while :; do
    if (exec 9<"$0") 2>/dev/null; then exec 9<"$0"; flock -s 9; : >"$1"; exec sleep 600; fi
    : >"$1"
    sleep 0.05
  done' "$LOCK" "$TMP/out/tried" &
BACKGROUND+=($!)
wait_for_file "$TMP/out/tried"
output=$(import_as Third) || fail "root's import failed while the member tried: $output"
grep -qa Third "$MENUS/velmarix.dat" || fail "the import did not arrive"
[ "$(stat -c '%U:%G %a' "$MENUS/velmarix.dat")" = "root:$STAFF 644" ] ||
  fail "the import left the data file $(stat -c '%U:%G %a' "$MENUS/velmarix.dat")"

# --- Root's save in the menu keeps the group and mode of a file only the
# group may read.
MENUS="$TMP/group"
mkdir -m 755 "$MENUS"
store_file menu=First >"$MENUS/velmarix.dat"
chgrp "$STAFF" "$MENUS/velmarix.dat"
chmod 640 "$MENUS/velmarix.dat"
start_m "VELMARIX_HOME=$MENUS" --
wait_for_menu
keys i
wait_for "Menu Name:"
keys -l Saved
keys Enter
wait_for_menu
saved() { grep -qa Saved "$MENUS/velmarix.dat"; }
wait_until 5 saved || fail "the new menu was not saved"
keys Escape
wait_for "m ended with status 0"
tmx kill-server
[ "$(stat -c '%U:%G %a' "$MENUS/velmarix.dat")" = "root:$STAFF 640" ] ||
  fail "the save left the data file $(stat -c '%U:%G %a' "$MENUS/velmarix.dat")"
"${AS_MEMBER[@]}" "$TMP/bin/vxsetup" --export "$MENUS" >"$TMP/export.txt" 2>&1 ||
  fail "the member cannot export the menus: $(cat "$TMP/export.txt")"
grep -q Saved "$TMP/export.txt" || fail "the member's export lacks the new menu"

# --- A mended data file in A's read-only folder: m, then Quit.
MENUS="$TMP/readonly"
# case: the bytes written over the start of the title
for title in $'A line\nfeed' "$(printf 'x%.0s' $(seq 64))"; do
  rm -rf "$MENUS"
  mkdir "$MENUS"
  store_file menu=First >"$MENUS/velmarix.dat"
  printf '%s' "$title" | dd of="$MENUS/velmarix.dat" conv=notrunc status=none
  chown -R "$A:$A" "$MENUS"
  chmod 444 "$MENUS/velmarix.dat"
  chmod 555 "$MENUS"
  before=$(stat -c %.9Y "$MENUS/velmarix.dat")
  md5sum "$MENUS/velmarix.dat" >"$TMP/data.md5"
  AS_USER=$A start_m "VELMARIX_HOME=$MENUS" --
  wait_for_menu
  keys Escape
  # The message starts at the end of a row, so its first word wraps.
  error_or_end() { shows 'in creating file "velmarix.dat"!' || shows "m ended"; }
  wait_until 10 error_or_end || fail "m did not end"
  shows 'in creating file "velmarix.dat"!' &&
    fail "the menu tried to write a file that nothing changed (title ${title@Q})"
  wait_for "m ended with status 0"
  md5sum -c --quiet "$TMP/data.md5" || fail "the data file changed (title ${title@Q})"
  [ "$(stat -c %.9Y "$MENUS/velmarix.dat")" = "$before" ] ||
    fail "the data file's time changed (title ${title@Q})"
  tmx kill-server
done
echo PASS
