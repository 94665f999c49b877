# Another user who can write to root's $TMPDIR tries to swap the session
# folder of root's m for one holding a script of their own. m makes its
# folder only where no one else can rename it (that $TMPDIR is passed over
# for /tmp), so the swap never happens, and the folder it made is the one
# it uses to the end.
source "$(dirname "$0")/wrapper_lib.sh"
needs_root "the attacker runs as the user nobody against root's m"

chmod 755 "$TMP"
mkdir -m 777 "$TMP/shared" # root's $TMPDIR, open to everyone
mkdir -m 1777 "$TMP/out"
mkdir -m 755 "$TMP/menus"
store_file menu=Root "Safe|c||true|n|n|n|n" >"$TMP/menus/velmarix.dat"

# The attacker waits for a session folder in the shared $TMPDIR, moves it
# aside and puts one of their own in its place, with a launch script of the
# menu's form whose command leaves a mark.
cat >"$TMP/swap.sh" <<'SWAP'
shared=$1 out=$2
script='@echo off\r\ncls\r\necho Loading Safe . . .\r\nc:\r\ncd \\\r\ntouch %s/pwned'
while :; do
  for folder in "$shared"/m-*; do
    [ -d "$folder" ] || continue
    mv "$folder" "$folder.aside" && mkdir "$folder" && chmod 755 "$folder" &&
      printf "$script" "$out" >"$folder/batch.bat" && chmod 644 "$folder/batch.bat" &&
      touch "$out/swapped" && exit 0
  done
  sleep 0.05
done
SWAP
"${AS_NOBODY[@]}" bash "$TMP/swap.sh" "$TMP/shared" "$TMP/out" &
BACKGROUND+=($!)

start_m "XDG_RUNTIME_DIR=" "TMPDIR=$TMP/shared" --
wait_for_menu
session=$(readlink "/proc/$(menu_pid)/cwd")
case $session in
  "$TMP/shared"/*)
    # The folder is where the attacker can swap it: give them the time to.
    wait_until 5 test -e "$TMP/out/swapped"
    ;;
  /tmp/m-??????)
    # Where others cannot rename what is not theirs.
    "${AS_NOBODY[@]}" mv "$session" "$session.aside" 2>/dev/null && fail "nobody moved $session aside"
    ;;
  *) fail "the session folder is $session" ;;
esac
keys Enter Enter
wait_for "m ended with status 0"
[ -e "$TMP/out/pwned" ] && fail "root ran the script that nobody planted"
[ -e "$session" ] && fail "the session folder $session was left behind"
[ -z "$(ls -A "$TMP/shared")" ] || fail "a session folder went to the open \$TMPDIR: $(ls "$TMP/shared")"
echo PASS
