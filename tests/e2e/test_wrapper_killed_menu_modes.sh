# A menu killed by SIGKILL cannot switch off what it switched on; m then
# switches off every mode of the menu's list, so that no click or key in the
# shell that follows types escape sequences: mouse reporting in every form,
# keypad transmit, bracketed paste and the alternate screen are off, and the
# cursor shows. Checked for a terminal type whose entry has its own mouse
# switch (xterm-256color) and one that gets xterm's (screen).
source "$(dirname "$0")/wrapper_lib.sh"

mkdir -p "$TMP/menus"
store_file menu=Tests "True|c||true|n|y|n|n" >"$TMP/menus/velmarix.dat"

mouse_flags=(mouse_standard_flag mouse_button_flag mouse_any_flag mouse_sgr_flag mouse_utf8_flag)

for term in xterm-256color screen; do
  start_m "TERM=$term" --
  wait_for_menu
  # On while the menu runs, or the check below would prove nothing.
  wait_until 10 test "$(pane_flag mouse_standard_flag)" = 1 || fail "no mouse reports ($term)"
  [ "$(pane_flag keypad_cursor_flag)" = 1 ] || fail "no keypad transmit ($term)"
  [ "$(pane_flag alternate_on)" = 1 ] || fail "not on the alternate screen ($term)"
  kill -KILL "$(menu_pid)"
  wait_for "m ended with status 137"
  for flag in "${mouse_flags[@]}" keypad_cursor_flag keypad_flag alternate_on; do
    [ "$(pane_flag "$flag")" = 0 ] || fail "$flag still on after the menu was killed ($term)"
  done
  [ "$(pane_flag cursor_flag)" = 1 ] || fail "the cursor is hidden ($term)"
  # Pasted text reaches the terminal's echo as it is, with no paste markers.
  tmx set-buffer "pasted-$term"
  tmx paste-buffer -p
  wait_for "pasted-$term"
  shows "[200~" && fail "bracketed paste still on ($term)"
  tmx kill-server
done
echo PASS
