# The mouse in tmux, through xterm's SGR reports: a click moves the highlight
# onto a menu or an entry, the wheel moves it like Up and Down, a second click
# on the highlighted entry or a double click launches it, and the terminal's
# mouse reports are on only while the menu runs, and not at all with
# VELMARIX_MOUSE=0.
source "$(dirname "$0")/menu_lib.sh"

mkdir -p "$TMP/menus"
{
  store_header 3
  menu Tools 1
  menu Games 2
  menu Vault 0
  entry "Clock" c "" "true" n y n n
  entry "Alpha" c "" "alpha" n y n n
  entry "Beta" c "" "beta" n y n n
} >"$TMP/menus/velmarix.dat"

# Terminal positions (1-based) of the bars: menu slot n on row n + 3, the
# menu bars from column 5, the entry bars from column 44.
menu_x=12
entry_x=50

start_menu "$TMP/menus" $'\xfe'
wait_for_menu
wait_until 10 mouse_reported || fail "the mouse is not reported"
wait_for_highlight_colour Tools

mouse_click $menu_x 4
wait_for_highlight_colour Games
in_highlight Tools && fail "Tools kept the highlight"
wait_for Alpha
mouse_wheel_down $entry_x 10
wait_for_highlight_colour Vault
in_highlight Games && fail "Games kept the highlight"
mouse_wheel_up 1 1
wait_for_highlight_colour Games

# Into the entry column, then the wheel moves there.
mouse_click $entry_x 3
wait_for_highlight_colour Alpha
in_highlight Games || fail "the menu lost its highlight in the entry column"
mouse_wheel_down $menu_x 4
wait_for_highlight_colour Beta
in_highlight Alpha && fail "Alpha kept the highlight"
# Clicks off the bars do nothing: on the frame, the status area, below
# the last entry's empty slot. Up then moves from Beta to Alpha.
mouse_click 1 1
mouse_click 30 22
mouse_click $entry_x 7
keys Up
wait_for_highlight_colour Alpha
keys Down
wait_for_highlight_colour Beta
# The highlighted entry clicked again: launched.
mouse_click $entry_x 4
wait_for_clean_exit
grep -q "Loading Beta" "$TMP/menus/batch.bat" || fail "Beta was not launched: $(cat "$TMP/menus/batch.bat")"
[ "$(tail -c 5 "$TMP/menus/batch.bat")" = $'m \xb1 \xb1' ] || fail "the script returns elsewhere"

# A double click on an entry from the menu column: launched at once.
rm "$TMP/menus/batch.bat"
start_menu "$TMP/menus" $'\xfe'
wait_for_menu
wait_until 10 mouse_reported || fail "the mouse is not reported"
mouse_double_click $entry_x 3
wait_for_clean_exit
grep -q "Loading Clock" "$TMP/menus/batch.bat" || fail "Clock was not launched"

# Turned off: the terminal is never asked for mouse reports.
rm "$TMP/menus/batch.bat"
MENU_ENV=VELMARIX_MOUSE=0 start_menu "$TMP/menus" $'\xfe'
wait_for_menu
mouse_reported && fail "the mouse is reported with VELMARIX_MOUSE=0"
keys Escape
wait_for_clean_exit
echo PASS
