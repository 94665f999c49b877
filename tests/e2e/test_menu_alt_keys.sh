# A terminal sends Alt and a key as Esc and the key together. That is no
# command and not Esc: in the menu column and in a form it rings the bell,
# quits nothing and types nothing, and in a kiosk the session goes on. Esc
# on its own still quits.
source "$(dirname "$0")/menu_lib.sh"
use_private_machine "$@"

bells() { [ -e "$TMP/bells.txt" ] && wc -l <"$TMP/bells.txt" || echo 0; }
has_bells() { [ "$(bells)" -ge "$1" ]; }
count_bells() { tmx set-hook -g alert-bell "run-shell 'echo bell >>$TMP/bells.txt'"; }
ring() { # the key, the number of bells it brings the count to
  keys "$1"
  wait_until 10 has_bells "$2" || fail "$1 rang no bell ($(bells) so far)"
}

# --- The menu on its own: Alt with the letters of Quit, the screen saver
# and Colours, shifted or not, and with a digit.
mkdir -p "$TMP/folder"
start_menu "$TMP/folder" $'\xfe'
count_bells
wait_for_menu
ring M-s 1
ring M-q 2
ring M-S 3
ring M-c 4
ring M-1 5
[ -e "$TMP/status.txt" ] && fail "velmarix ended on an Alt key"
shows "HOME END ESC ENTER" || fail "the menu is gone"
shows "Colors" || fail "the key help line is gone"

# In the menu name form Alt-S types no s.
keys i
wait_for "Menu Name:"
keys a
ring M-s 6
keys b Enter
wait_for_highlight_colour "ab"
shows "asb" && fail "Alt-S typed an s"

keys Escape
wait_for_clean_exit

# --- A kiosk: Alt-S in the menu column leaves the session running. Its
# menu comes from the machine's settings.
if on_private_machine; then
  tmx kill-server 2>/dev/null
  rm -f "$TMP/bells.txt"
  mkdir -p "$TMP/menus"
  machine_settings "kiosk_menu = $TMP/menus"
  store_file menu=Kiosk "Done|c||true|n|n|n|n" >"$TMP/menus/velmarix.dat"
  start_m -- --kiosk
  count_bells
  wait_for_menu
  menu=$(menu_pid)
  [ -n "$menu" ] || fail "no menu under m"
  ring M-s 1
  ring M-q 2
  [ "$(menu_pid)" = "$menu" ] || fail "the menu ended on an Alt key"
  shows "m ended" && fail "Alt ended the kiosk session"
  keys Escape
  wait_for "m ended with status 0"
else
  echo "SKIP the kiosk: a kiosk's menu needs a private machine, which needs root"
fi
echo PASS
