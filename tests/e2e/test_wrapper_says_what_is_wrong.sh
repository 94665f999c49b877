# The programs say what is wrong and what they are, instead of quietly doing
# something else: velmarix answers --help and --version; a kiosk refuses a
# command given with -c in words of its own, and a velmarix that is not
# beside its m; m --help names the m-kiosk
# beside it; a system menu that cannot be read ends m with one line, and no
# menu folder of the user's own is made, then or before the menu saves;
# vxsetup --system is for root alone.
source "$(dirname "$0")/wrapper_lib.sh"
use_private_machine "$@"

out=$("$BUILD/velmarix" --help) || fail "velmarix --help ended with $?"
grep -q "^Usage: velmarix" <<<"$out" && grep -q "run m (see m(1))" <<<"$out" ||
  fail "velmarix --help: $out"
[ "$("$BUILD/velmarix" --version)" = "velmarix 1.0.0" ] || fail "velmarix --version"
out=$("$BUILD/velmarix" 2>&1) && fail "velmarix without arguments ended with 0"
grep -qF "You must run this program with M.BAT!" <<<"$out" || fail "no invocation message: $out"

# What login does for `ssh host command` and scp.
for way in "$BUILD/m-kiosk -c id" "$M --kiosk -c id"; do
  # shellcheck disable=SC2086
  out=$(env -u VELMARIX_HOME $way 2>&1) && fail "$way ran"
  [ "$out" = "m-kiosk: this account runs only its menu, not commands (-c)." ] ||
    fail "$way said: $out"
done
"$M" --help | grep -qF "list $BUILD/m-kiosk in /etc/shells" || fail "m --help names another m-kiosk"

# A kiosk runs only the velmarix beside its m, never one that PATH finds:
# whoever starts the session chooses PATH (PATH=/tmp/x su kiosk).
mkdir -p "$TMP/lone" "$TMP/path" "$TMP/kiosk-menus"
cp "$M" "$TMP/lone/m"
printf '#!/bin/sh\ntouch "%s/path-menu-ran"\n' "$TMP" >"$TMP/path/velmarix"
chmod 755 "$TMP/path/velmarix"
out=$(PATH="$TMP/path:$PATH" VELMARIX_HOME="$TMP/kiosk-menus" timeout 10 "$TMP/lone/m" --kiosk \
  --no-log </dev/null 2>&1) && fail "a kiosk without velmarix beside m ended with 0"
[ -e "$TMP/path-menu-ran" ] && fail "the kiosk ran the velmarix found on PATH"
[ "$out" = "m-kiosk: there is no velmarix beside $TMP/lone/m; the kiosk runs no other." ] ||
  fail "a kiosk without velmarix beside m said: $out"

# A kiosk starts only on settings that root alone could have written and
# that hold no mistake, and only with a menu that root alone can change.
if on_private_machine; then
  kiosk_says() { # the message, then the settings' lines
    local expected=$1 out
    shift
    machine_settings "$@"
    out=$(timeout 10 "$M" --kiosk --no-log </dev/null 2>&1) && fail "the kiosk started: $*"
    [ "$out" = "$expected" ] || fail "the kiosk said: $out"
  }
  mkdir -m 755 "$TMP/kiosk"
  kiosk_says "/etc/velmarix.conf: line 2: idle_logout must be minutes (like 15), or a number with s, m or h (like 90s), at most a week
/etc/velmarix.conf: line 3: unknown setting \"sesion_limit\"
m-kiosk: the session cannot start until /etc/velmarix.conf is mended." \
    "kiosk_menu = $TMP/kiosk" "idle_logout = 5 minutes" "sesion_limit = 1h"
  kiosk_says "m-kiosk: there is no kiosk menu $TMP/kiosk/velmarix.dat; name its folder with kiosk_menu in /etc/velmarix.conf, or make the system menu with vxsetup --system." \
    "kiosk_menu = $TMP/kiosk"
  store_file menu=Kiosk "Done|c||true|n|n|n|n" >"$TMP/kiosk/velmarix.dat"
  chown nobody "$TMP/kiosk/velmarix.dat"
  kiosk_says "m-kiosk: refusing the kiosk's data file $TMP/kiosk/velmarix.dat: it belongs to another user (uid $(id -u nobody)); a kiosk takes its menu only from a folder that root alone can change." \
    "kiosk_menu = $TMP/kiosk"
  chown root "$TMP/kiosk/velmarix.dat"
  chmod 775 "$TMP/kiosk"
  kiosk_says "m-kiosk: refusing the kiosk's menu folder $TMP/kiosk: it is writable by its group (gid 0, mode 0775); a kiosk takes its menu only from a folder that root alone can change." \
    "kiosk_menu = $TMP/kiosk"
  chmod 755 "$TMP/kiosk"
  chmod 666 /etc/velmarix.conf
  out=$(timeout 10 "$M" --kiosk --no-log </dev/null 2>&1) && fail "the kiosk started on a file all can write"
  [ "$out" = "/etc/velmarix.conf cannot be used: it is writable by every user (mode 0666)
m-kiosk: the session cannot start until /etc/velmarix.conf is mended." ] || fail "the kiosk said: $out"
else
  echo "SKIP the kiosk's settings: they need a private machine, which needs root"
fi

# A system menu that cannot be read: one line naming it, and nothing made.
mkdir -p "$TMP/system" "$TMP/home"
mkfifo "$TMP/system/velmarix.dat"
out=$(env -u VELMARIX_HOME -u XDG_DATA_HOME HOME="$TMP/home" \
  VELMARIX_SYSTEM_MENU="$TMP/system" "$M" --no-log 2>&1)
status=$?
[ "$status" = 1 ] || fail "m ended with $status on an unreadable system menu"
[ "$out" = "m: cannot read the system menu $TMP/system/velmarix.dat: not a regular file" ] ||
  fail "m said: $out"
[ -e "$TMP/home/.local" ] && fail "a menu folder of the user's own was made"

# A menu folder that does not exist yet is made by the menu's first save
# (at the latest when it quits), not by m.
start_m "VELMARIX_HOME=$TMP/new/menus" --
wait_for_menu
[ -e "$TMP/new" ] && fail "m made a menu folder before anything was saved"
keys Escape
wait_for "m ended with status 0"
[ "$(stat -c %a "$TMP/new/menus")" = 700 ] && [ -f "$TMP/new/menus/velmarix.dat" ] ||
  fail "the first save made no private menu folder"
tmx kill-server

if [ "$(id -u)" != 0 ]; then
  out=$("$BUILD/vxsetup" --system "$TMP/shared" 2>&1) && fail "vxsetup --system ran for a user"
  grep -qF -- "--system must be run as root" <<<"$out" || fail "vxsetup --system said: $out"
  [ -e "$TMP/shared" ] && fail "vxsetup --system made a folder for a user"
fi
echo PASS
