# Saves lock .velmarix.lock, which only the user who saves (mode 0600) can
# open. A reader of root's shared menus (nobody) who holds a lock on the
# folder, or tries to on the lock file, never holds root's save up; a save
# that another writer holds up waits two seconds with the clock going, then
# says so, waits for a key and shows what is on disk; vxsetup --import
# gives up the same way.
source "$(dirname "$0")/wrapper_lib.sh"
needs_root "the reader who tries to stall the save is nobody, the menus are root's"

chmod 755 "$TMP"
mkdir -m 755 "$TMP/menus"
store_file menu=First >"$TMP/menus/velmarix.dat"
chmod 644 "$TMP/menus/velmarix.dat"
LOCK="$TMP/menus/.velmarix.lock"
saved() { grep -qa "$1" "$TMP/menus/velmarix.dat"; }

# Holds an flock on $1 in the background until the test ends: `hold FILE
# [as nobody]`. The holder is the process that $! names.
hold() {
  local command='exec 9<"$0" && flock 9 && exec sleep 600'
  if [ "${2:-}" = nobody ]; then
    "${AS_NOBODY[@]}" bash -c "$command" "$1" &
  else
    bash -c "$command" "$1" &
  fi
  BACKGROUND+=($!)
}
insert_menu() {
  keys i
  wait_for "Menu Name:"
  keys -l "$1"
  keys Enter
}

start_m "VELMARIX_HOME=$TMP/menus" --
wait_for_menu
# nobody reads the folder, so it can lock it; the lock file it cannot open.
hold "$TMP/menus" nobody
reader=$!
"${AS_NOBODY[@]}" bash -c 'exec 9<"$0"' "$LOCK" 2>/dev/null && fail "nobody could open the save lock"
insert_menu Second
wait_until 5 saved Second || fail "the save waited for a reader's lock"
[ "$(stat -c '%U %a' "$LOCK")" = "root 600" ] || fail "the lock file is $(stat -c '%U %a' "$LOCK")"
kill "$reader"

# Another writer holds the save lock: the clock goes on through the wait.
hold "$LOCK"
lock_held() { ! flock -n "$LOCK" true; }
wait_until 5 lock_held || fail "the lock was not taken"
md5sum "$TMP/menus/velmarix.dat" >"$TMP/data.md5"
clock() { plain_screen | grep -oE '[0-9]+:[0-9]{2}:[0-9]{2}' | head -1; }
insert_menu Lost
clocks=()
given_up() {
  clocks+=("$(clock)")
  shows "Another session is saving the menus; your change was not saved."
}
started=$SECONDS
wait_until 10 given_up || fail "the save was not given up"
[ $((SECONDS - started)) -le 4 ] || fail "the save waited $((SECONDS - started)) seconds"
[ "$(printf '%s\n' "${clocks[@]}" | grep . | sort -u | wc -l)" -ge 2 ] ||
  fail "the clock stood still while the save waited: ${clocks[*]}"
keys x
wait_for_menu
shows Second || fail "the menus on disk are not shown"
shows Lost && fail "the change that was not saved is still shown"
md5sum -c --quiet "$TMP/data.md5" || fail "the data file changed"

"$BUILD/vxsetup" --export "$TMP/menus" | sed 's/First/Third/' >"$TMP/import.txt"
grep -q Third "$TMP/import.txt" || fail "the exported menus are not as written"
started=$SECONDS
output=$("$BUILD/vxsetup" --import "$TMP/import.txt" "$TMP/menus" 2>&1) &&
  fail "vxsetup --import went on: $output"
[ $((SECONDS - started)) -le 4 ] || fail "vxsetup waited $((SECONDS - started)) seconds"
grep -qF "another session is saving the menus" <<<"$output" || fail "vxsetup said: $output"
md5sum -c --quiet "$TMP/data.md5" || fail "vxsetup changed the data file"
keys Escape
wait_for "m ended with status 0"
echo PASS
