# Root's hashed menu, whose velmarix.hash another user may write: through
# an ACL entry of theirs, or as a member of its group (mode 0664). They
# write two empty lines into it, which would say "no passwords". Or the
# file is simply gone. The menu says so when it starts, and a protected
# entry is then not launched: the gate says it cannot check passwords. The
# data file of a hashed menu carries a mark in its password fields, which
# is what keeps the gates shut without velmarix.hash, and which an export
# never shows.
source "$(dirname "$0")/menu_lib.sh"
needs_root "the test makes accounts and groups, and sets ACLs on root's files"
# The kiosk case takes its menu from the machine's settings.
use_private_machine "$@"
needs_private_machine

mkdir -m 1777 "$TMP/out"
B="vxb$$"
G="vxg$$"
add_group "$G"
add_user "$B" -U -G "$G"
programs_for "$B"
B_ID=$(id -u "$B")
G_ID=$(getent group "$G" | cut -d: -f3)
touch "$TMP/probe"
setfacl -m "u:$B:r" "$TMP/probe" 2>/dev/null || skip "no ACLs on the file system of $TMP"

MENUS="$TMP/menus"
machine_settings "kiosk_menu = $MENUS" "drive_d = $TMP/out"
DATA="$MENUS/velmarix.dat"
HASH="$MENUS/velmarix.hash"
# Whether bytes $1 (at the offset) of the data file are the mark.
marked_at() {
  cmp -s <(dd if="$DATA" bs=1 skip="$1" count=7 status=none) <(printf '\001hashed')
}
# A root-owned menu with one protected entry, whose program password
# "secret" vxsetup moves into velmarix.hash.
hashed_menu() {
  rm -rf "$MENUS"
  mkdir -m 755 "$MENUS"
  store_file menu=Menus "Guarded|d||touch ran|y|y|n|n" >"$DATA"
  set_password "$DATA" 72 secret
  "$BUILD/vxsetup" --hash-passwords "$MENUS" >/dev/null 2>&1 || fail "--hash-passwords failed"
  [ -s "$HASH" ] || fail "no velmarix.hash"
  { marked_at 72 && marked_at 88; } ||
    fail "no mark in the password fields: $(od -An -c -j72 -N32 "$DATA" | tr -s ' ')"
  "$BUILD/vxsetup" --export --passwords "$MENUS" | grep -qa hashed &&
    fail "the export shows the mark"
  return 0
}
# B, through whatever the case gave it, writes two empty lines into velmarix.hash.
b_clears() {
  runuser -u "$B" -- sh -c 'printf "\n\n" >"$0"' "$HASH" || fail "$B could not write velmarix.hash"
}

# case: how the hash file is opened up; m's argument; the reason.
cases=(
  "acl||grants write to user $B_ID through an ACL"
  "group|--kiosk|is writable by its group (gid $G_ID, mode 0664)"
  "missing||is missing; no password opens"
)
problems=()
for case in "${cases[@]}"; do
  IFS='|' read -r how argument reason <<<"$case"
  hashed_menu
  case $how in
    acl) setfacl -m "u:$B:rw" "$HASH" && b_clears ;;
    group) chgrp "$G" "$HASH" && chmod 664 "$HASH" && b_clears ;;
    missing)
      rm "$HASH"
      "$BUILD/vxsetup" --export --passwords "$MENUS" 2>/dev/null | grep -qa hashed &&
        fail "the export shows the mark without velmarix.hash"
      ;;
  esac
  start_m "VELMARIX_DRIVE_D=$TMP/out" -- ${argument:+"$argument"}
  # The menu says it when it starts, and waits for a key. Without the
  # message the test goes on, to show what the gate does.
  message_or_menu() { shows "The file velmarix.hash $reason." || shows "HOME END ESC ENTER"; }
  wait_until 10 message_or_menu || fail "the menu did not start ($how)"
  if shows "The file velmarix.hash $reason."; then
    shows "HOME END ESC ENTER" && problems+=("the message at the start waits for no key ($how)")
    keys Space
  else
    problems+=("no message at the start ($how)")
  fi
  wait_for_menu
  menu_before=$(menu_pid)
  keys Enter Enter
  # A reason too long for one row goes on in the next, inside the frame.
  gate="Cannot check passwords: velmarix.hash"
  gate_or_launch() { shows "$gate" || test -e "$TMP/out/ran"; }
  wait_until 10 gate_or_launch || fail "no gate for the protected entry ($how)"
  [ -e "$TMP/out/ran" ] && fail "the protected entry was launched without a password ($how)"
  gate_text=$( (screen_row 23 && screen_row 24) | sed 's/║//g' | tr -s ' \n' '  ' | sed 's/^ //; s/ $//')
  [ "$gate_text" = "$gate $reason" ] || problems+=("the gate says '$gate_text' ($how)")
  left_border() { local row; row=$(screen_row 23); [ "${row:0:1}" = "║" ]; }
  left_border || problems+=("the gate message covers the frame's left border ($how)")
  keys Space
  gate_gone() { ! shows "$gate"; }
  wait_until 10 gate_gone || fail "the gate stayed ($how)"
  wait_for_menu
  # The same menu: nothing was launched, which would have ended it.
  [ "$(menu_pid)" = "$menu_before" ] || fail "the menu ended after the gate ($how)"
  [ -e "$TMP/out/ran" ] && fail "the protected entry was launched ($how)"
  left_border || problems+=("the frame's left border stays broken after the gate ($how)")
  tmx kill-server
done
[ "${#problems[@]}" -eq 0 ] || fail "$(printf '%s; ' "${problems[@]}")"
echo PASS
