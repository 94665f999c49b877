# A kiosk leads to no shell: its programs get SHELL=/usr/sbin/nologin and
# LESSSECURE=1, so a program's own "run a shell" fails and the menu comes
# back; and menus without a configuration password cannot be changed there,
# though the user owns them, while outside a kiosk the same menus can.
source "$(dirname "$0")/wrapper_lib.sh"

mkdir -p "$TMP/menus" "$TMP/d"
store_file menu=Kiosk \
  "Environment|d||echo \"\$SHELL \$LESSSECURE\" >e|n|y|n|n" \
  "Shell escape|d||\$SHELL|n|y|n|n" >"$TMP/menus/velmarix.dat"
cp "$TMP/menus/velmarix.dat" "$TMP/before.dat"

start_m "VELMARIX_DRIVE_D=$TMP/d" SHELL=/bin/bash LESSSECURE= -- --kiosk
wait_for_menu
keys Enter Enter
wait_for_file "$TMP/d/e"
[ "$(cat "$TMP/d/e")" = "/usr/sbin/nologin 1" ] ||
  fail "a kiosk program got SHELL and LESSSECURE: $(cat "$TMP/d/e")"
wait_for_menu
keys Down Enter
wait_for "m: the command ended with status 1."
keys Space
wait_for_menu
keys Insert
wait_for "The menus cannot be changed here: no configuration password is set."
shows "Configuration is protected." && fail "a password was asked for first"
keys Space
wait_for_menu
keys Escape Escape
wait_for "m ended with status 0"
cmp -s "$TMP/before.dat" "$TMP/menus/velmarix.dat" || fail "the kiosk changed the menus"
tmx kill-server

# The same menus outside a kiosk open for changes (no password is set).
start_m "VELMARIX_DRIVE_D=$TMP/d" --
wait_for_menu
keys Insert
wait_for "Menu Name:"
echo PASS
