# An administrator pushes new menus while a user has m open: a new data
# file renamed over the old one (as vxsetup --import writes it), one
# written in place, and vxsetup --import itself. Each shows within about
# two seconds, without a key, with the highlight on the same menu and entry
# wherever they now stand; quitting afterwards leaves the pushed file as
# it was pushed.
source "$(dirname "$0")/wrapper_lib.sh"

mkdir -m 700 "$TMP/menus"
DATA="$TMP/menus/velmarix.dat"
E="c||true|n|y|n|n" # the fields of an entry after its name
store_file menu=Tools "Editor|$E" "Shell|$E" menu=Games "Chess|$E" >"$DATA"

now_ms() { date +%s%3N; }
# Waits, from $1 (now_ms), at most 2.5 seconds for the screen to show $2:
# two clock ticks of the menu, and the time to read the file and draw.
shown_in_time() {
  local since=$1 text=$2
  until shows "$text"; do
    [ $(($(now_ms) - since)) -gt 2500 ] && fail "\"$text\" not shown within 2.5 s of the push"
    sleep 0.05
  done
  echo "\"$text\" shown $(($(now_ms) - since)) ms after the push"
}
# The highlight is on menu $1 and entry $2, and on nothing else.
highlight_on() {
  wait_for_highlight "$1" 2
  wait_for_highlight "$2" 2
  local bars
  bars=$(colour_screen | grep -oE -- '43m [A-Za-z]+' | sort -u | tr '\n' ' ')
  [ "$bars" = "43m $1 43m $2 " ] || [ "$bars" = "43m $2 43m $1 " ] ||
    fail "highlighted: $bars (wanted $1 and $2)"
}

start_m --
wait_for_menu
keys Enter Down
highlight_on Tools Shell

# Renamed over it: a new inode. A menu and an entry now stand before them.
store_file menu=Fleet "Mail|$E" menu=Tools "Notes|$E" "Editor|$E" "Shell|$E" \
  menu=Games "Chess|$E" >"$TMP/menus/.push"
pushed=$(now_ms)
mv "$TMP/menus/.push" "$DATA"
shown_in_time "$pushed" Fleet
highlight_on Tools Shell

# In place: the same inode, the file emptied and written again.
inode=$(stat -c %i "$DATA")
store_file menu=Fleet "Mail|$E" menu=Tools "Shell|$E" "Editor|$E" menu=Office "Sheets|$E" \
  >"$TMP/push.dat"
pushed=$(now_ms)
cat "$TMP/push.dat" >"$DATA"
[ "$(stat -c %i "$DATA")" = "$inode" ] || fail "the file was not written in place"
shown_in_time "$pushed" Office
highlight_on Tools Shell
wait_for_menu 1 # the key help line: no notice of a file caught half-written stands

# vxsetup --import, the administrator's own tool.
"$BUILD/vxsetup" --export "$TMP/menus" | sed 's/Office/Studio/' >"$TMP/import.txt"
grep -q Studio "$TMP/import.txt" || fail "the exported menus are not as written"
pushed=$(now_ms)
"$BUILD/vxsetup" --import "$TMP/import.txt" "$TMP/menus" >/dev/null || fail "vxsetup --import failed"
shown_in_time "$pushed" Studio
highlight_on Tools Shell
shows Office && fail "the old menu is still shown"

md5sum "$DATA" >"$TMP/data.md5"
keys Escape Escape
wait_for "m ended with status 0"
md5sum -c --quiet "$TMP/data.md5" || fail "quitting changed the pushed file"
echo PASS
