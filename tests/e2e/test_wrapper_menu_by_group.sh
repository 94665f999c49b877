# Menus by user and group: /etc/velmarix.conf gives the members of one group
# one menu, those of another a second and everyone else a third. vxsetup
# --system with no folder makes the one that is missing, each user sees
# their own group's menu when they start m, m --which says which line gave
# it, and a settings file with a problem leaves m on /etc/velmarix with a
# message rather than stop it.
source "$(dirname "$0")/wrapper_lib.sh"
use_private_machine "$@"
needs_private_machine

STUDENTS="vxs$$"
TEACHERS="vxt$$"
ANN="vxa$$"
BOB="vxb$$"
add_group "$STUDENTS"
add_group "$TEACHERS"
# Ann is in the students' member list; the teachers' group is Bob's primary.
add_user "$ANN" -G "$STUDENTS"
add_user "$BOB" -g "$TEACHERS"
programs_for "$ANN"
runuser -u "$BOB" -- test -x "$M" || skip "$BOB cannot reach $M"

install -d -m 755 "$TMP/menus" "$TMP/menus/students" "$TMP/menus/everyone" /etc/velmarix
store_file menu=Students "Clock|c||date|n|y|n|n" >"$TMP/menus/students/velmarix.dat"
store_file menu=Everyone "Clock|c||date|n|y|n|n" >"$TMP/menus/everyone/velmarix.dat"
store_file menu=Machine "Clock|c||date|n|y|n|n" >/etc/velmarix/velmarix.dat
chmod 644 "$TMP/menus/students/velmarix.dat" "$TMP/menus/everyone/velmarix.dat" \
  /etc/velmarix/velmarix.dat
machine_settings "# the lab" \
  "menu group $STUDENTS = $TMP/menus/students" \
  "menu group $TEACHERS = $TMP/menus/teachers" \
  "menu default = $TMP/menus/everyone"

# The teachers' folder is made, with the sample menu System; the others
# are mended and keep their menus.
out=$("$BUILD/vxsetup" --system --sample 2>&1) || fail "vxsetup --system: $out"
grep -qF "Made $TMP/menus/teachers:" <<<"$out" || fail "vxsetup --system said: $out"
grep -qF "The users of line 3 of /etc/velmarix.conf (menu group $TEACHERS) without a menu of their own get it when they run m." <<<"$out" ||
  fail "vxsetup --system said: $out"
for folder in /etc/velmarix "$TMP/menus/students" "$TMP/menus/everyone"; do
  grep -qF "Mended $folder:" <<<"$out" || fail "vxsetup --system did not mend $folder: $out"
done
[ "$(stat -c '%a %U' "$TMP/menus/teachers" "$TMP/menus/teachers/velmarix.dat")" = "755 root
644 root" ] || fail "the teachers' menu is $(stat -c '%n %a %U' "$TMP/menus/teachers"{,/velmarix.dat})"

# m --which, asked by root, by each user of themselves, and for a kiosk.
which_says() {
  local expected=$1 out
  shift
  out=$("$@" 2>&1) || fail "$* ended with status $?: $out"
  [ "$out" = "$expected" ] || fail "$* said: $out"
}
clean_env=(env -u VELMARIX_HOME -u VELMARIX_SYSTEM_MENU -u XDG_DATA_HOME)
ann_says="$ANN: $TMP/menus/students (line 2 of /etc/velmarix.conf: menu group $STUDENTS)"
bob_says="$BOB: $TMP/menus/teachers (line 3 of /etc/velmarix.conf: menu group $TEACHERS)"
which_says "$ann_says" "$M" --which "$ANN"
which_says "$bob_says" "$M" --which "$BOB"
which_says "nobody: $TMP/menus/everyone (line 4 of /etc/velmarix.conf: menu default)" \
  "$M" --which nobody
which_says "$ann_says" runuser -u "$ANN" -- "${clean_env[@]}" "$M" --which
which_says "$bob_says" runuser -u "$BOB" -- "${clean_env[@]}" "$M" --which "$BOB"
which_says "$BOB (kiosk): $TMP/menus/teachers (line 3 of /etc/velmarix.conf: menu group $TEACHERS)" \
  "$M" --kiosk --which "$BOB"
out=$(runuser -u "$ANN" -- "$M" --which "$BOB" 2>&1) && fail "$ANN was told which menu $BOB gets"
[ "$out" = "m: only root may ask which menu another user gets." ] || fail "m said: $out"

# Each user starts m with no menu of their own and no VELMARIX_HOME, and
# sees their group's menu.
for user in "$ANN" "$BOB"; do
  PANE=$user AS_USER=$user start_m VELMARIX_HOME= VELMARIX_SYSTEM_MENU= XDG_DATA_HOME= -- --no-log
done
PANE=$ANN wait_for_menu
PANE=$ANN wait_for Students
PANE=$BOB wait_for_menu
PANE=$BOB wait_for System
for user in "$ANN" "$BOB"; do
  for other in Students System Everyone Machine; do
    [ "$user/$other" = "$ANN/Students" ] || [ "$user/$other" = "$BOB/System" ] || {
      PANE=$user shows "$other" && PANE=$user fail "$user was shown the menu $other"
    }
  done
  PANE=$user keys Escape
  PANE=$user wait_for "m ended with status 0"
done

# A settings file with a problem: m says it, leaves the menu lines out and
# goes on with /etc/velmarix.
machine_settings "menu group $STUDENTS = $TMP/menus/students" "menu grup $TEACHERS = /srv"
out=$("${clean_env[@]}" "$M" --which "$ANN" 2>"$TMP/stderr.txt") || fail "m --which failed"
[ "$out" = "$ANN: /etc/velmarix (the built-in default: no menu line of /etc/velmarix.conf names them)" ] ||
  fail "m --which said: $out"
[ "$(cat "$TMP/stderr.txt")" = "/etc/velmarix.conf: line 2: unknown menu line \"menu grup $TEACHERS\"; write menu user NAME, menu group NAME or menu default
m: the menu lines of /etc/velmarix.conf are not used until it is mended." ] ||
  fail "m said on stderr: $(cat "$TMP/stderr.txt")"
PANE=again AS_USER=$ANN start_m VELMARIX_HOME= VELMARIX_SYSTEM_MENU= XDG_DATA_HOME= -- --no-log
PANE=again wait_for_menu
PANE=again wait_for Machine
echo PASS
