# The administrator's path of the README, followed as written on a machine
# of its own: the package installed, `vxsetup --system --sample`, root
# setting the configuration password from the menu, a kiosk user whose
# login shell is m-kiosk, and a second user with an ordinary shell. It
# passes only when both users get the shared menu and can start its
# programs, cannot change it, read no password, get no shell from the kiosk
# and leave nothing of their own behind.
#
# The machine is a private mount namespace: /etc, /usr, /var and /home are
# overlays and /tmp is a tmpfs, so the package, the users, /etc/shells and
# /etc/velmarix go with it when the test ends.
set -u
BUILD=$(cd "$1" && pwd)
skip() {
  echo "SKIP: $*"
  exit 77
}
if [ -z "${VX_PRIVATE_MACHINE:-}" ]; then
  [ "$(id -u)" = 0 ] ||
    skip "needs root: it installs the package and adds users, in a private mount namespace"
  for tool in unshare cpack apt useradd su tmux; do
    command -v "$tool" >/dev/null || skip "no $tool here"
  done
  unshare --mount --propagation private true 2>/dev/null ||
    skip "unshare cannot make a mount namespace here"
  # The package is made out here: inside, /tmp is a new tmpfs, which hides
  # a build folder below the real /tmp.
  STAGE=$(mktemp -d)
  (cd "$STAGE" && cpack -G DEB -B "$STAGE/out" --config "$BUILD/CPackConfig.cmake") \
    >"$STAGE/cpack.log" 2>&1 || {
    echo "FAIL: cpack: $(tail -5 "$STAGE/cpack.log")"
    rm -rf "$STAGE"
    exit 1
  }
  debs=("$STAGE"/out/velmarix_*.deb)
  exec 3<"${debs[0]}"
  unshare --mount --propagation private env VX_PRIVATE_MACHINE=1 \
    VX_PACKAGE_NAME="$(basename "${debs[0]}")" bash "$0" "$@"
  status=$?
  rm -rf "$STAGE"
  exit "$status"
fi

mount -t tmpfs -o mode=1777 tmpfs /tmp || skip "cannot mount a tmpfs on /tmp"
W=/tmp/machine
for d in etc usr var home; do
  mkdir -p "$W/upper/$d" "$W/work/$d"
  mount -t overlay overlay -o "lowerdir=/$d,upperdir=$W/upper/$d,workdir=$W/work/$d" "/$d" ||
    skip "no overlay file system for /$d"
done

export LANG=C.UTF-8 LC_ALL=C.UTF-8 TMUX_TMPDIR=/tmp
SOCK="vxadmin_$$"
tmx() { tmux -L "$SOCK" "$@"; }
# The server's panes hold the users' sessions; they end with it.
trap 'tmx kill-server 2>/dev/null' EXIT

fail() {
  echo "FAIL: $*"
  echo "--- screen:"
  tmx capture-pane -p ${PANE:+-t "$PANE"} 2>/dev/null
  exit 1
}
screen() { tmx capture-pane -p -N ${PANE:+-t "$PANE"}; }
shows() { screen | grep -qF -- "$1"; }
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}
wait_for() { wait_until "${2:-10}" shows "$1" || fail "timed out waiting for: $1"; }
wait_for_menu() { wait_for "HOME END ESC ENTER"; }
keys() { tmx send-keys ${PANE:+-t "$PANE"} "$@"; }
# Starts a pane that runs a command line and then tells how it ended.
pane() {
  tmx new-session -d -s "$1" -x 80 -y 25 "$2; echo \"ended with status \$?\"; exec sleep 600"
}
listing() {
  find /etc/velmarix -printf '%P %y %s %T@ %m %u\n' | sort
  find /etc/velmarix -type f -exec md5sum {} + | sort
}
CANNOT_CHANGE="The menus cannot be changed here: the folder is not writable."

# --- The package, as the README installs it: made before the namespace and
# handed in on descriptor 3.
mkdir -p "$W/out"
cat <&3 >"$W/out/$VX_PACKAGE_NAME" || fail "the package did not arrive"
exec 3<&-
debs=("$W"/out/velmarix_*.deb)
(cd "$W/out" && apt install -y -q "./$(basename "${debs[0]}")") >"$W/apt.log" 2>&1 ||
  fail "apt install: $(tail -5 "$W/apt.log")"
[ -x /usr/bin/m ] && [ -x /usr/bin/velmarix ] || fail "the package put no m or velmarix in /usr/bin"
grep -qx /usr/bin/m-kiosk /etc/shells || fail "m-kiosk is not in /etc/shells"
m --help | grep -q "list /usr/bin/m-kiosk in /etc/shells" || fail "m --help names another m-kiosk"

# --- sudo vxsetup --system --sample
vxsetup --system --sample >"$W/vxsetup.log" 2>&1 || fail "vxsetup --system: $(cat "$W/vxsetup.log")"
for f in "/etc/velmarix 755" "/etc/velmarix/velmarix.dat 644" "/etc/velmarix/velmarix.hash 644"; do
  [ "$(stat -c '%n %a %U' "${f% *}")" = "$f root" ] ||
    fail "$(stat -c '%n %a %U' "${f% *}"), not $f root"
done

# --- Root sets the configuration password from the menu:
# sudo VELMARIX_HOME=/etc/velmarix m
PANE=root
pane root "VELMARIX_HOME=/etc/velmarix m --no-log"
wait_for_menu
wait_for "System"
keys m Enter Enter Enter Space
for _ in 1 2 3 4 5 6 7 8; do keys Enter; done # the Exit to Dos form
keys Enter Space
for _ in 1 2 3 4 5 6 7 8; do keys Enter; done # the Screen Saver form
wait_for "Enter password for protected programs:"
keys Enter s3cret-admin Enter y
wait_for_menu
keys Escape
wait_for "ended with status 0"
[ "$(sed -n 2p /etc/velmarix/velmarix.hash | cut -c1-3)" = '$y$' ] ||
  fail "no configuration password hash: $(cat /etc/velmarix/velmarix.hash)"
! grep -qa s3cret /etc/velmarix/* || fail "a password stands in clear in /etc/velmarix"
listing >"$W/before.txt"

# --- The kiosk account: useradd --create-home --shell /usr/bin/m-kiosk kiosk
useradd --create-home --shell /usr/bin/m-kiosk kiosk || fail "useradd kiosk"
PANE=kiosk
pane kiosk "su -l -w LANG,LC_ALL kiosk"
wait_for_menu
wait_for "System"
keys i
wait_for "$CANNOT_CHANGE"
shows "Configuration is protected." && fail "the kiosk was asked for a password first"
keys Space
wait_for_menu
# top in its secure mode, with no shell to reach from it.
keys Enter Down Down Down
wait_for "Processes (q ends)"
keys Enter
kiosk_tty=$(tmx display -p -t kiosk '#{pane_tty}')
top_pid() { pgrep -u kiosk -t "${kiosk_tty#/dev/}" -x top; }
wait_until 10 top_pid >/dev/null || fail "top did not start"
top_environment=$(tr '\0' '\n' <"/proc/$(top_pid)/environ")
grep -qx SHELL=/usr/sbin/nologin <<<"$top_environment" || fail "a kiosk program got a shell"
grep -qx LESSSECURE=1 <<<"$top_environment" || fail "a kiosk program got no LESSSECURE"
keys q
wait_for_menu
keys Escape Escape
wait_for "ended with status 0"
refused=$(su -l kiosk -c id 2>&1) && fail "m-kiosk ran a command: $refused"
[[ $refused == *"this account runs only its menu"* ]] || fail "m-kiosk -c said: $refused"
[ -e /home/kiosk/.local/share/velmarix ] && fail "the kiosk got a menu folder of its own"

# --- A second user, who runs m from an ordinary login.
useradd --create-home --shell /bin/bash ann || fail "useradd ann"
PANE=ann
pane ann "su -l -w LANG,LC_ALL ann -c 'm --no-log'"
wait_for_menu
wait_for "System"
keys e
wait_for "$CANNOT_CHANGE"
keys Space
wait_for_menu
keys Enter Enter # Disk space
wait_for "Press any key"
keys Space
wait_for_menu
keys Escape Escape
wait_for "ended with status 0"
exported=$(su ann -c 'vxsetup --export --passwords /etc/velmarix' 2>&1) ||
  fail "ann cannot export the menu: $exported"
grep -q '^config_password_hash = "\$y\$' <<<"$exported" || fail "no hash in: $exported"
grep -q '^config_password = ' <<<"$exported" && fail "a clear password in: $exported"
[ -e /home/ann/.local/share/velmarix ] && fail "ann got a menu folder of her own"

listing >"$W/after.txt"
diff "$W/before.txt" "$W/after.txt" || fail "the users changed /etc/velmarix"
echo PASS
