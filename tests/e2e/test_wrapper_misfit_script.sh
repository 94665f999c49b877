# m carries out only a launch script of the form the menu writes. A name
# whose line feeds would put a command of its own on the script's command
# line gives a script that m refuses: it says so in one line, runs none of
# it, and starts the menu again on the highlight it last used.
source "$(dirname "$0")/wrapper_lib.sh"

mkdir -p "$TMP/menus" "$TMP/d"
# Carried out, the trap's name would go to drive D's root and make the
# command line "touch planted . . .", which leaves $TMP/d/planted.
store_file menu=Tests \
  "Fine|d||printf ok > fine.txt|n|y|n|n" \
  $'Trap\nd:\ncd \\\ntouch planted|d||true|n|y|n|n' >"$TMP/menus/velmarix.dat"
nothing_planted() { [ -z "$(find "$TMP" -name planted)" ]; }
# m's refusals so far, in all that the pane has shown.
refusals() {
  grep -cF "m: $TMP/menus/batch.bat is not a launch script of the menu (line 3); it was not run." \
    "$TMP/pane.log"
}
refused_once() { [ "$(refusals)" = 1 ]; }

start_m "VELMARIX_DRIVE_D=$TMP/d" --
tmx pipe-pane "cat >>'$TMP/pane.log'"
wait_for_menu
keys Enter Enter
wait_for_file "$TMP/d/fine.txt"
wait_for_menu
wait_for_highlight "Fine"

keys Down
wait_for_highlight "Trap"
keys Enter
wait_until 10 refused_once || fail "no refusal of the trap's script"
# The menu is back on Fine, where the last script that ran left it.
wait_for_menu
wait_for_highlight "Fine"
shows "m ended" && fail "m ended after the refusal"
nothing_planted || fail "the trap's name ran as a command"

keys Escape Escape
wait_for "m ended with status 0"
nothing_planted || fail "the trap's name ran as a command"
refused_once || fail "m refused $(refusals) times, not once"
echo PASS
