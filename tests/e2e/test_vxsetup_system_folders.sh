# vxsetup --system makes the missing folders above a new system menu mode
# 0755 whatever root's umask, so that every user can reach the menu it says
# it made; run again it says whether it changed anything, and who gets the
# menu.
source "$(dirname "$0")/wrapper_lib.sh"
needs_root "vxsetup --system is for root alone"
# A vxsetup that took /etc/velmarix for the system menu against
# $VELMARIX_SYSTEM_MENU writes there only on a machine of the test's own.
use_private_machine "$@"

chmod 755 "$TMP"
runuser -u nobody -- test -x "$TMP" ||
  skip "nobody cannot reach $TMP; set TMPDIR to a folder every user can enter"
menu="$TMP/a/b/c"
out=$(umask 077 && "$BUILD/vxsetup" --system "$menu" 2>&1) || fail "vxsetup --system failed: $out"
grep -qF "Made $menu:" <<<"$out" || fail "vxsetup --system said: $out"
for folder in "$TMP/a" "$TMP/a/b" "$menu"; do
  [ "$(stat -c '%a %U' "$folder")" = "755 root" ] ||
    fail "$folder is $(stat -c '%a %U' "$folder"), not 755 root"
done
for file in velmarix.dat velmarix.hash; do
  "${AS_NOBODY[@]}" cat "$menu/$file" >/dev/null || fail "nobody cannot read $menu/$file"
done

# It says what it did, truthfully. A folder that is not the system menu
# comes to nobody on its own: it says how users reach it.
grep -qF "Every user without" <<<"$out" && fail "a folder of no one's claimed for every user: $out"
grep -qxF "  VELMARIX_HOME=$menu m" <<<"$out" || fail "no word of how users reach $menu: $out"
# Run again on a folder in order, it changes nothing and says so.
listing=$(folder_listing "$menu")
out=$("$BUILD/vxsetup" --system "$menu" 2>&1) || fail "vxsetup --system again failed: $out"
grep -qxF "$menu is in order already: owned by root, mode 0755; velmarix.dat and velmarix.hash mode 0644. Nothing was changed." \
  <<<"$out" || fail "vxsetup --system again said: $out"
[ "$(folder_listing "$menu")" = "$listing" ] || fail "vxsetup --system again changed the folder"
# What it mends, it says it mended.
chmod 600 "$menu/velmarix.dat"
out=$("$BUILD/vxsetup" --system "$menu" 2>&1) || fail "vxsetup --system to mend failed: $out"
grep -qxF "Mended $menu: owned by root, mode 0755; velmarix.dat and velmarix.hash mode 0644." \
  <<<"$out" || fail "vxsetup --system to mend said: $out"
# Without a folder named it takes the system menu that m takes, which
# $VELMARIX_SYSTEM_MENU may name; that one every user gets.
on_private_machine || skip "the rest needs a machine of its own (root, unshare, overlay)"
out=$(VELMARIX_SYSTEM_MENU="$menu" "$BUILD/vxsetup" --system 2>&1) ||
  fail "vxsetup --system with VELMARIX_SYSTEM_MENU failed: $out"
[ "$out" = "$menu is in order already: owned by root, mode 0755; velmarix.dat and velmarix.hash mode 0644. Nothing was changed.
Every user without a menu of their own gets it when they run m." ] ||
  fail "vxsetup --system with VELMARIX_SYSTEM_MENU said: $out"
echo PASS
