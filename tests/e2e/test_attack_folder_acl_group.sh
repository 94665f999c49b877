# Another user who may write a user's menu folder or data file without
# the mode bits saying so: through a POSIX ACL entry of their own, or as an
# account whose primary group is the user's private group. Each time the
# other user can really write there, and m refuses the folder or the data
# file in one line before a menu starts; root's own folder with such an
# ACL is refused too.
source "$(dirname "$0")/wrapper_lib.sh"
needs_root "the test makes accounts, sets ACLs and runs m as one of them"

programs_for nobody
A="vxa$$"
B="vxb$$"
add_user "$A" -U
# B shares A's group as its primary group, so that group is A's no more.
add_user "$B" -g "$A"
NOBODY_ID=$(id -u nobody)
GID=$(id -g "$A")
mkdir -m 1777 "$TMP/out"

# Makes the menu folder $1 of user $2 with mode $3 and a data file whose
# entry would leave a mark if it ever ran.
menu_folder() {
  rm -rf "$1"
  mkdir -m "$3" "$1"
  store_file menu=Menus "Run|d||touch ran|n|y|n|n" >"$1/velmarix.dat"
  chmod 644 "$1/velmarix.dat"
  chown -R "$2:$(id -gn "$2")" "$1"
}
# Whether user $1 can make a file in folder $2, or write to file $2.
can_write() {
  if [ -d "$2" ]; then
    runuser -u "$1" -- touch "$2/by-$1" 2>/dev/null && rm -f "$2/by-$1"
  else
    runuser -u "$1" -- sh -c ': >>"$0"' "$2" 2>/dev/null
  fi
}
# m, run by user $1 on the menu folder $2, refuses with the one line $3.
refused() {
  AS_USER=$1 start_m "VELMARIX_HOME=$2" "VELMARIX_DRIVE_D=$TMP/out" --
  until_ended_or_menu() { shows "m ended" || shows "HOME END ESC ENTER"; }
  wait_until 10 until_ended_or_menu || fail "neither a menu nor a refusal for $2"
  local printed
  printed=$(on_pane capture-pane -p -J | grep .)
  [ "$printed" = "m: refusing the $3"$'\n'"m ended with status 1" ] ||
    fail "$1's m did not refuse $2: $printed"
  [ -e "$TMP/out/ran" ] && fail "the entry ran"
  tmx kill-server
}

F="$TMP/menu"
touch "$TMP/probe"
setfacl -m "u:nobody:r" "$TMP/probe" 2>/dev/null || skip "no ACLs on the file system of $TMP"
# case: owner, folder mode, what gets the ACL entry "folder" or "file"
for case in "$A 700 folder" "$A 755 folder" "$A 755 file" "root 755 folder"; do
  read -r owner mode target <<<"$case"
  menu_folder "$F" "$owner" "$mode"
  if [ "$target" = folder ]; then
    setfacl -m "u:nobody:rwx" "$F"
    can_write nobody "$F" || fail "the ACL did not let nobody write ($case)"
    refused "$owner" "$F" "menu folder $F: it grants write to user $NOBODY_ID through an ACL."
  else
    setfacl -m "u:nobody:rw" "$F/velmarix.dat"
    can_write nobody "$F/velmarix.dat" || fail "the ACL did not let nobody write ($case)"
    refused "$owner" "$F" \
      "data file $F/velmarix.dat: it grants write to user $NOBODY_ID through an ACL."
  fi
done

# A's private group, which B has as its primary group.
for mode in 770 775; do
  menu_folder "$F" "$A" "$mode"
  can_write "$B" "$F" || fail "$B cannot write in $A's folder of mode $mode"
  refused "$A" "$F" "menu folder $F: it is writable by its group (gid $GID, mode 0$mode)."
done
echo PASS
