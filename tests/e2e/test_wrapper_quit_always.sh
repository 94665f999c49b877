# Quit always ends the menu. When the Exit to Dos entry cannot be started
# (a damaged entry whose command holds a line break) or its script cannot
# be written (the session folder on a full file system), the menu says so,
# waits for a key and ends with status 3, and m ends on it, in a kiosk too.
source "$(dirname "$0")/wrapper_lib.sh"
use_private_machine "$@"

mkdir -p "$TMP/menus"
kiosk_option "kiosk_menu = $TMP/menus"
quit_ends() { # what the menu says, then m's options
  local message=$1
  shift
  start_m -- "$@"
  wait_for_menu
  keys Escape
  wait_for "$message"
  wait_for "The menu ends without it."
  shows "m ended" && fail "the menu ended before the key ($*)"
  keys x
  wait_for "m ended with status 3"
  shows "m: the Exit to Dos entry could not be started; the session ends." ||
    fail "m did not say why the session ended ($*)"
  tmx kill-server
}

EXIT_ENTRY=$'Exit to Dos|c||cls\nsh|n|n|n|n' store_file menu=Menu "Entry|c||true|n|y|n|n" \
  >"$TMP/menus/velmarix.dat"
for options in "" $KIOSK; do
  quit_ends "This entry holds a line break and cannot be started." $options
done

# A full file system needs a mount of its own.
if on_private_machine; then
  store_file menu=Menu "Entry|c||true|n|y|n|n" >"$TMP/menus/velmarix.dat"
  cat >"$TMP/full.sh" <<FULL
mount -t tmpfs -o size=16k tmpfs "$RUN" || exit 1
head -c 1M /dev/zero >"$RUN/fill" 2>/dev/null
exec "\$@"
FULL
  LAUNCHER="unshare -m bash $TMP/full.sh" quit_ends 'Error in creating file "batch.bat"!' --kiosk
else
  echo "SKIP the full file system: mounting one needs root"
fi
echo PASS
