# The system-wide menu: a user with no menu folder of their own and no
# $VELMARIX_HOME gets the administrator's menu, launches from it and comes
# back, and not one file of it changes.
source "$(dirname "$0")/wrapper_lib.sh"
needs_root "the test runs m as a second user"

programs_for nobody
mkdir -m 755 "$TMP/system" "$TMP/home"
mkdir -m 1777 "$TMP/out"
chown nobody "$TMP/home"
store_file menu=Lab "Where|d||id -un > ran|n|y|n|n" >"$TMP/system/velmarix.dat"
chmod 644 "$TMP/system/velmarix.dat"
listing() { folder_listing "$TMP/system"; }
listing >"$TMP/before.txt"

cat >"$TMP/pane.sh" <<PANE
cd "$TMP"
runuser -u nobody -- env -u VELMARIX_HOME -u XDG_DATA_HOME HOME="$TMP/home" \
  XDG_RUNTIME_DIR= VELMARIX_SYSTEM_MENU="$TMP/system" VELMARIX_DRIVE_D="$TMP/out" \
  $(printf '%q' "$M") --no-log
echo "m ended with status \$?"
exec sleep 600
PANE
tmx new-session -d -x 80 -y 25 "bash $TMP/pane.sh"
wait_for_menu
wait_for_highlight Lab
keys Enter Enter
wait_for_file "$TMP/out/ran"
[ "$(cat "$TMP/out/ran")" = nobody ] || fail "the entry ran as $(cat "$TMP/out/ran")"
wait_for_menu
wait_for_highlight Where
keys Escape Escape
wait_for "m ended with status 0"
listing >"$TMP/after.txt"
diff "$TMP/before.txt" "$TMP/after.txt" || fail "the system-wide menu changed"
[ -e "$TMP/home/.local" ] && fail "a folder of the user's own was made"
echo PASS
