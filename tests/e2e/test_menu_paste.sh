# Text pasted into the terminal (tmux's bracketed paste): in a field it is
# typed text without its line breaks, so a pasted line break never ends the
# form; in the main loop it is no command at all.
source "$(dirname "$0")/menu_lib.sh"

mkdir -p "$TMP/menus"
store_file menu=Tools "Clock|c||true|n|y|n|n" >"$TMP/menus/velmarix.dat"

paste_text() {
  tmx set-buffer -- "$1"
  tmx paste-buffer -p
}

start_menu "$TMP/menus" $'\xfe'
wait_for_menu
# As keys, these would insert a menu and end its form.
paste_text $'I\rStray\r'
keys I
wait_for "Menu Name: "
paste_text $'Pasted\nName\r'
wait_for "Menu Name: PastedName"
shows "Stray" && fail "the paste in the main loop was taken as keys"
keys -l X
keys Enter
wait_for_menu
wait_for_highlight_colour PastedNameX
keys Escape
wait_for_clean_exit
data="$TMP/menus/velmarix.dat"
[ "$(od -An -tu1 -j318 -N1 "$data" | tr -d ' ')" = 2 ] || fail "the menu count is not 2"
grep -qaF PastedNameX "$data" || fail "the pasted name is not in the data file"
echo PASS
