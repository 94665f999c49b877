# A member of a menu folder's group (nobody, in nogroup) points the data
# file at a file of root's, hoping that root's next save replaces it with
# menu records. m refuses a folder that a group other than the user's
# private one may write to, and a linked data file whose target lies in
# such a folder, before the menu starts; a folder of the user's private
# group is fine.
source "$(dirname "$0")/wrapper_lib.sh"
needs_root "the attacker is nobody, in the menu folder's group, against root's m"

chmod 755 "$TMP"
printf 'precious\n' >"$TMP/target"
chmod 644 "$TMP/target"
md5sum "$TMP/target" >"$TMP/target.md5"

# Starts root's m on the menu folder $1. m must refuse it with the message
# $2; should a menu come up instead, it saves a change and quits, as root
# would, and the target must still be whole.
refused_and_whole() {
  start_m "VELMARIX_HOME=$1" --
  until_ended_or_menu() { shows "m ended" || shows "HOME END ESC ENTER"; }
  wait_until 10 until_ended_or_menu || fail "neither a menu nor a refusal for $1"
  if ! shows "m ended"; then
    keys i
    wait_for "Menu Name:"
    keys -l Saved
    keys Enter Escape
    wait_for "m ended"
  fi
  md5sum -c --quiet "$TMP/target.md5" || fail "root's save replaced $TMP/target through $1"
  local printed
  printed=$(on_pane capture-pane -p -J | grep .)
  [ "$printed" = "m: refusing the $2"$'\n'"m ended with status 1" ] ||
    fail "not the refusal of $1: $printed"
  tmx kill-server
}

# The menu folder itself is writable by nogroup.
mkdir -m 775 "$TMP/group"
chgrp nogroup "$TMP/group"
"${AS_NOBODY[@]}" ln -s "$TMP/target" "$TMP/group/velmarix.dat" || fail "nobody could not plant the link"
refused_and_whole "$TMP/group" \
  "menu folder $TMP/group: it is writable by its group (gid $(getent group nogroup | cut -d: -f3), mode 0775)."

# A root-owned folder with a root-owned link, but the linked file lies in a
# folder that nogroup may write to: nobody swaps that file for a link.
mkdir -m 755 "$TMP/menus"
mkdir -m 775 "$TMP/shared"
chgrp nogroup "$TMP/shared"
store_file >"$TMP/shared/menu.dat"
ln -s "$TMP/shared/menu.dat" "$TMP/menus/velmarix.dat"
"${AS_NOBODY[@]}" ln -sfn "$TMP/target" "$TMP/shared/menu.dat" || fail "nobody could not swap the file"
refused_and_whole "$TMP/menus" \
  "data file $TMP/menus/velmarix.dat: $TMP/shared is writable by its group (gid $(getent group nogroup | cut -d: -f3), mode 0775)."

# The user's private group (root's is root, with no other members) may write.
if [ "$(id -gn)" = "$(id -un)" ] && [ -z "$(getent group "$(id -gn)" | cut -d: -f4)" ]; then
  mkdir -m 770 "$TMP/private"
  store_file menu=Private >"$TMP/private/velmarix.dat"
  start_m "VELMARIX_HOME=$TMP/private" --
  wait_for_menu
  keys Escape
  wait_for "m ended with status 0"
fi
echo PASS
