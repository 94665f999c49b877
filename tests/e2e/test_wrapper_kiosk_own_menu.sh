# A kiosk user who could write a menu of their own (a writable home, and an
# editor that can make folders and write bytes) has one waiting at the next
# login, with an entry that runs a shell. The kiosk never takes it: logged
# in through su -, as login does, with m-kiosk as the login shell, the
# user gets the kiosk's menu from the machine's settings and nothing of
# their own.
source "$(dirname "$0")/wrapper_lib.sh"
use_private_machine "$@"
needs_private_machine
command -v su >/dev/null || skip "no su here"

K="vxk$$"
mkdir -m 755 "$TMP/home" "$TMP/menus"
add_user "$K" -d "$TMP/home/$K"
programs_for "$K"
usermod -s "$TMP/bin/m-kiosk" "$K"
install -d -o "$K" -m 700 "$TMP/home/$K"
store_file menu=Public "Clock|c||date|n|n|n|n" >"$TMP/menus/velmarix.dat"
machine_settings "kiosk_menu = $TMP/menus"
# What the user wrote in their last session.
runuser -u "$K" -- mkdir -p "$TMP/home/$K/.local/share/velmarix"
store_file menu=Mine "Own shell|c||sh -i|n|y|n|n" |
  runuser -u "$K" -- sh -c 'cat >"$0"' "$TMP/home/$K/.local/share/velmarix/velmarix.dat"

tmx new-session -d -x 80 -y 25 "su -l $K; echo \"ended with status \$?\"; exec sleep 600"
wait_for_menu
shows Mine && fail "the kiosk took the menu its user wrote"
shows Public || fail "the kiosk's own menu is not shown"
keys Escape
wait_for "ended with status 0"
echo PASS
