# Starting with no data file, a menu and an entry are made through the forms;
# through m the entry runs, the menu comes back on the same highlight, and the
# data file keeps what was typed.
source "$(dirname "$0")/menu_lib.sh"

mkdir -p "$TMP/d/work"
start_m TERM=xterm-256color "VELMARIX_DRIVE_D=$TMP/d" --
wait_for_menu

# Insert a menu: the name form, then the new menu in the highlight.
keys I
wait_for "Menu Name: "
keys -l Work
keys Enter
wait_for_menu
wait_for_highlight_colour Work

# Into its (empty) entry column, insert an entry: eight fields, each ended
# with Enter; Enter on the last one ends the form.
keys Enter
keys I
wait_for "Program Name: "
for field in Maker d work 'printf made > out.txt' n y n n; do
  keys -l "$field"
  keys Enter
done
wait_for_menu
wait_for_highlight_colour Maker
in_highlight Work || fail "the menu lost its highlight"

keys Enter
wait_for_file "$TMP/d/work/out.txt"
[ "$(cat "$TMP/d/work/out.txt")" = made ] || fail "out.txt holds $(cat "$TMP/d/work/out.txt")"
wait_for_menu
wait_for_highlight_colour Maker
in_highlight Work || fail "the menu came back without its highlight"

data="$TMP/menus/velmarix.dat"
for text in Work Maker 'printf made > out.txt'; do
  grep -qaF "$text" "$data" || fail "the data file lacks $text"
done
# 319 fixed bytes, one menu of 32 bytes, one entry of 104 bytes.
[ "$(stat -c %s "$data")" = $((319 + 32 + 104)) ] || fail "the data file has $(stat -c %s "$data") bytes"
[ "$(od -An -tu1 -j318 -N1 "$data" | tr -d ' ')" = 1 ] || fail "the menu count is not 1"

keys Escape
wait_for_highlight_colour Work
keys Escape
wait_for "m ended with status 0"
echo PASS
