# Shared by the end-to-end tests of the Windows build under wine (sourced,
# with the Linux build folder as $1): the wrapper tests' library, then the
# Windows build's programs and its way to run them, skipping the test when
# either is missing.
#
# The Windows build folder is $VELMARIX_WINDOWS_BUILD_DIR (tests/CMakeLists.txt
# passes it); the wine prefix is the one kept in that folder.
source "$(dirname "${BASH_SOURCE[0]}")/wrapper_lib.sh"

WINDOWS_BUILD=${VELMARIX_WINDOWS_BUILD_DIR:-}
[ -n "$WINDOWS_BUILD" ] || skip "VELMARIX_WINDOWS_BUILD_DIR is not set"
for program in velmarix.exe VXSETUP.COM; do
  [ -f "$WINDOWS_BUILD/$program" ] || skip "no $program in $WINDOWS_BUILD (build the Windows build)"
done
command -v wine64 >/dev/null || [ -x /usr/lib/wine/wine64 ] || skip "wine64 is not installed"
# The Windows build's own way to start its programs under wine, in the wine
# prefix kept in that build folder.
WINE="$WINDOWS_BUILD/wine-run"
[ -x "$WINE" ] || skip "no $WINE: wine64 was not found when $WINDOWS_BUILD was configured"
VXSETUP="$BUILD/vxsetup"
[ -x "$VXSETUP" ] || skip "no vxsetup in $BUILD to write the data file"

# Windows names of folders: wine shows the root of the file system as Z:.
windows_path() { printf 'Z:%s' "$(tr / '\\' <<<"$1")"; }
run_wine() { timeout 120 "$WINE" "$@"; }

# A new prefix takes wine some seconds to make (the Windows build makes it,
# but it may have been removed since); one test at a time makes it. The lock
# file lies in the build folder, which no other user can write.
(
  flock -w 180 9 || exit 1
  run_wine cmd /c exit >/dev/null 2>&1
) 9>"$WINDOWS_BUILD/wineprefix.lock" || fail "wine could not start in $WINDOWS_BUILD/wineprefix"

# Runs M.BAT of the menu folder $1 under wine's cmd in an 80x25 pane; when
# cmd ends, the pane says so with its status.
start_menu_bat() {
  cat >"$TMP/pane.sh" <<PANE
export LANG=C.UTF-8 LC_ALL=C.UTF-8
cd $(printf '%q' "$1")
$(printf '%q' "$WINE") cmd /c M.BAT
echo "cmd ended with status \$?"
exec sleep 600
PANE
  tmx new-session -d -x 80 -y 25 "bash $(printf '%q' "$TMP/pane.sh")"
}
