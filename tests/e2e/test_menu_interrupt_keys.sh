# Ctrl-C, Ctrl-\ and Ctrl-Z are keys without a command: in the menu and in a
# form they ring the bell and leave the menu where it is, so a locked menu
# is never walked past with one key.
source "$(dirname "$0")/menu_lib.sh"

mkdir -p "$TMP/folder"
start_menu "$TMP/folder" $'\xfe'
tmx set-hook -g alert-bell "run-shell 'echo bell >>$TMP/bells.txt'"
wait_for_menu
bells() { [ -e "$TMP/bells.txt" ] && wc -l <"$TMP/bells.txt" || echo 0; }
has_bells() { [ "$(bells)" -ge "$1" ]; }
ring() {  # the key, the number of bells it brings the count to
  keys "$1"
  wait_until 10 has_bells "$2" || fail "$1 rang no bell ($(bells) so far)"
}

ring C-c 1
ring 'C-\' 2
ring C-z 3
[ -e "$TMP/status.txt" ] && fail "velmarix ended on an interrupt key"
shows "HOME END ESC ENTER" || fail "the menu is gone"

# In the menu name form: the keys ring and add nothing to the name.
keys i
wait_for "Menu Name:"
keys a
ring C-c 4
ring 'C-\' 5
ring C-z 6
keys b Enter
wait_for_highlight_colour "ab"
[ -e "$TMP/status.txt" ] && fail "velmarix ended on an interrupt key in a form"

keys Escape
wait_for_clean_exit
echo PASS
