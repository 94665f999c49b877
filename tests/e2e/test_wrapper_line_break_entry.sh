# An entry whose name holds line feeds (only a crafted or damaged data file
# has one) could put a command of its own on the script's command line. The
# menu does not start it: it says so in the status area, runs nothing, and
# goes on; m never sees a script for it.
source "$(dirname "$0")/wrapper_lib.sh"

mkdir -p "$TMP/menus" "$TMP/d"
# Carried out, the trap's name would go to drive D's root and make the
# command line "touch planted . . .", which leaves $TMP/d/planted.
store_file menu=Tests \
  "Fine|d||printf ok > fine.txt|n|y|n|n" \
  $'Trap\nd:\ncd \\\ntouch planted|d||true|n|y|n|n' >"$TMP/menus/velmarix.dat"
nothing_planted() { [ -z "$(find "$TMP" -name planted)" ]; }

start_m "VELMARIX_DRIVE_D=$TMP/d" --
wait_for_menu
keys Enter Enter
wait_for_file "$TMP/d/fine.txt"
wait_for_menu
wait_for_highlight "Fine"

keys Down
wait_for_highlight "Trap"
keys Enter
wait_for "This entry holds a line break and cannot be started."
[ -n "$(find "$RUN" "$TMP/menus" -name batch.bat)" ] && fail "a script was written for the trap"
keys Space
wait_for_menu
shows "m ended" && fail "m ended after the refusal"
nothing_planted || fail "the trap's name ran as a command"

keys Escape Escape
wait_for "m ended with status 0"
nothing_planted || fail "the trap's name ran as a command"
echo PASS
