# vxsetup --system makes the missing folders above a new system menu mode
# 0755 whatever root's umask, so that every user can reach the menu it says
# it made.
source "$(dirname "$0")/wrapper_lib.sh"
needs_root "vxsetup --system is for root alone"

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
echo PASS
