# A kiosk account set up as README.md says is reached over ssh only
# through its menu. sshd forwards ports for any account it lets in, with no
# shell at all, so the sshd lines come from README.md itself: without them
# the same forwardings go through (the control), with them the server
# refuses -L and -R; a command and sftp's sftp-server are refused by
# m-kiosk, which sshd starts with -c; a terminal session gets the menu, and
# leaving the menu ends it.
source "$(dirname "$0")/wrapper_lib.sh"
README="$(cd "$(dirname "$0")/../.." && pwd)/README.md"
use_private_machine "$@"
needs_private_machine
if [ ! -x /usr/sbin/sshd ] || ! command -v ssh >/dev/null || ! command -v sftp >/dev/null ||
  ! command -v ssh-keygen >/dev/null; then
  skip "no sshd here: install openssh-server to run it"
fi

K="vxs$$"
# The sshd lines the README gives a kiosk account: the fenced block after
# its marker, for this test's account.
block=$(awk '/<!-- sshd kiosk block -->/ { marker = 1; next }
             marker && !inside && /^```/ { inside = 1; next }
             marker && !inside && /[^[:space:]]/ { exit }
             inside && /^```/ { exit }
             inside { print }' "$README" |
  sed -E "s/^([[:space:]]*Match[[:space:]]+User[[:space:]]+)kiosk[[:space:]]*\$/\1$K/")
grep -qE "^[[:space:]]*Match[[:space:]]+User[[:space:]]+$K\$" <<<"$block" ||
  fail "$README gives no sshd lines for a kiosk account (a fenced block with \"Match User kiosk\" after <!-- sshd kiosk block -->)"

MADE_RUN_SSHD=""
RECORDS=()
# /run/sshd goes after wrapper_lib's cleanup has ended the sshd processes.
cleanup_ssh() {
  [ "${#RECORDS[@]}" -gt 0 ] && umount -l "${RECORDS[@]}"
  cleanup
  [ -n "$MADE_RUN_SSHD" ] && rmdir /run/sshd
}
trap cleanup_ssh EXIT
# sshd's privilege separation: its account and an empty folder of root's.
id sshd >/dev/null 2>&1 || useradd -r -M -d /run/sshd -s /usr/sbin/nologin sshd ||
  fail "could not make the account sshd"
if [ ! -d /run/sshd ]; then
  mkdir -m 755 /run/sshd || fail "could not make /run/sshd"
  MADE_RUN_SSHD=1
fi
# sshd writes each terminal login into the machine's login records; the
# test's go to empty files of its own, laid over them on this machine.
mkdir "$TMP/records"
for record in /var/log/wtmp /var/log/btmp /var/log/lastlog /run/utmp; do
  [ -f "$record" ] || continue
  : >"$TMP/records/${record##*/}"
  mount --bind "$TMP/records/${record##*/}" "$record" || fail "could not lay a file over $record"
  RECORDS+=("$record")
done

# The kiosk account: a home of root's that its user cannot write, m-kiosk
# as its login shell, a key to log in with, and the kiosk's menu.
KHOME="$TMP/kiosk-home"
mkdir -m 755 "$TMP/menus"
add_user "$K" -d "$KHOME"
programs_for "$K"
install -d -o root -g root -m 755 "$KHOME" "$KHOME/.ssh"
# No password, yet not locked: sshd without PAM turns away an account whose
# password is locked ("!"), whatever key it offers.
usermod -s "$TMP/bin/m-kiosk" -p '*' "$K"
echo "$TMP/bin/m-kiosk" >>/etc/shells
store_file menu=Public "Clock|c||date|n|n|n|n" >"$TMP/menus/velmarix.dat"
machine_settings "kiosk_menu = $TMP/menus"

S="$TMP/ssh"
mkdir -m 700 "$S"
ssh-keygen -q -t ed25519 -N '' -C host -f "$S/host_key" || fail "ssh-keygen (host key)"
ssh-keygen -q -t ed25519 -N '' -C client -f "$S/client_key" || fail "ssh-keygen (client key)"
# Root's, in the root-owned home: StrictModes checks every folder from the
# file up to the home (a file outside the home, up to /, and /tmp is
# writable by all).
install -o root -g root -m 644 "$S/client_key.pub" "$KHOME/.ssh/authorized_keys"

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 30000))
    port_in_use "$port" || break
  done
  echo "$port"
}
listening_or_gone() { port_in_use "$2" || ! kill -0 "$1" 2>/dev/null; }
# Starts an sshd of the test's own on a free port, with the README's lines
# at the end or not: `start_sshd NAME with|without`; sets SSHD_PORT.
start_sshd() {
  local name=$1 lines=$2 pid
  for _ in 1 2 3; do
    SSHD_PORT=$(free_port)
    {
      cat <<CONFIG
Port $SSHD_PORT
ListenAddress 127.0.0.1
HostKey $S/host_key
PidFile $S/$name.pid
UsePAM no
PasswordAuthentication no
KbdInteractiveAuthentication no
AuthorizedKeysFile $KHOME/.ssh/authorized_keys
LogLevel VERBOSE
Subsystem sftp /usr/lib/openssh/sftp-server
CONFIG
      [ "$lines" = with ] && printf '%s\n' "$block"
    } >"$S/$name.conf"
    /usr/sbin/sshd -D -e -f "$S/$name.conf" 2>>"$S/$name.log" &
    pid=$!
    BACKGROUND+=("$pid")
    wait_until 10 listening_or_gone "$pid" "$SSHD_PORT" || fail "sshd $name did not start: $(cat "$S/$name.log")"
    kill -0 "$pid" 2>/dev/null && return 0
    # Someone else took the port meanwhile.
  done
  fail "sshd $name ended at start: $(cat "$S/$name.log")"
}
CLIENT=(-F /dev/null -i "$S/client_key" -o IdentitiesOnly=yes -o IdentityAgent=none
  -o UserKnownHostsFile="$S/known" -o StrictHostKeyChecking=no -o BatchMode=yes
  -o ConnectTimeout=10)
# Quiet, but for the forwardings, where a refusal is logged as information.
QUIET=(-o LogLevel=ERROR)
# The first line read from 127.0.0.1:$1: an sshd's greeting when a
# forwarding reaches the test's sshd, nothing when it is refused.
greeting_through() {
  timeout 10 bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$1" && IFS= read -r line <&3 && echo "$line"' _ "$1"
}
stop() { kill "$1" 2>/dev/null; wait "$1" 2>/dev/null; }

start_sshd control without
CONTROL_PORT=$SSHD_PORT
start_sshd kiosk with
KIOSK_PORT=$SSHD_PORT

# Local forwarding: each connection to the local port asks the server for
# a channel to the test's sshd.
forwards_local() {
  local port=$1 local_port pid greeting
  local_port=$(free_port)
  ssh "${CLIENT[@]}" -p "$port" -N -o ExitOnForwardFailure=yes \
    -L "$local_port:127.0.0.1:$KIOSK_PORT" "$K@127.0.0.1" 2>"$TMP/local.err" &
  pid=$!
  BACKGROUND+=("$pid")
  wait_until 15 port_in_use "$local_port" || fail "ssh -L did not listen: $(cat "$TMP/local.err")"
  greeting=$(greeting_through "$local_port")
  stop "$pid"
  [[ $greeting == SSH-2.0-* ]]
}
# Remote forwarding: the server listens on a port for the client.
forwards_remote() {
  local port=$1 remote_port pid status
  remote_port=$(free_port)
  ssh "${CLIENT[@]}" -p "$port" -N -o ExitOnForwardFailure=yes \
    -R "$remote_port:127.0.0.1:$KIOSK_PORT" "$K@127.0.0.1" 2>"$TMP/remote.err" &
  pid=$!
  BACKGROUND+=("$pid")
  if wait_until 15 listening_or_gone "$pid" "$remote_port" && kill -0 "$pid" 2>/dev/null; then
    [[ $(greeting_through "$remote_port") == SSH-2.0-* ]]
    status=$?
    stop "$pid"
    return "$status"
  fi
  kill -0 "$pid" 2>/dev/null && fail "ssh -R neither listened nor ended: $(cat "$TMP/remote.err")"
  wait "$pid"
  status=$?
  if [ "$status" != 255 ] || ! grep -q "remote port forwarding failed" "$TMP/remote.err"; then
    fail "ssh -R ended with $status: $(cat "$TMP/remote.err")"
  fi
  return 1
}

# The control: without the README's lines the kiosk account forwards both
# ways, with no shell ever started.
forwards_local "$CONTROL_PORT" || fail "the control refused ssh -L: $(cat "$TMP/local.err")"
forwards_remote "$CONTROL_PORT" || fail "the control refused ssh -R: $(cat "$TMP/remote.err")"
# With them, the server refuses both.
forwards_local "$KIOSK_PORT" && fail "ssh -L reached through the kiosk account"
grep -q "administratively prohibited" "$TMP/local.err" ||
  fail "ssh -L was not refused by the server: $(cat "$TMP/local.err")"
forwards_remote "$KIOSK_PORT" && fail "ssh -R listened for the kiosk account"

# A command reaches m-kiosk through -c, and is refused.
out=$(timeout 30 ssh "${CLIENT[@]}" "${QUIET[@]}" -p "$KIOSK_PORT" "$K@127.0.0.1" id 2>&1) &&
  fail "ssh kiosk id ended with 0: $out"
[ "$out" = "m-kiosk: this account runs only its menu, not commands (-c)." ] ||
  fail "ssh kiosk id said: $out"

# So is sftp-server, which sshd starts the same way. sshd drops what a
# subsystem writes to stderr, so the client sees only the connection close;
# the control, the same account with a shell that runs commands, shows that
# the login shell alone makes the difference.
echo "ls -a" >"$TMP/sftp-batch"
sftp_ls() {
  timeout 30 sftp "${CLIENT[@]}" "${QUIET[@]}" -P "$KIOSK_PORT" -b "$TMP/sftp-batch" "$K@127.0.0.1" 2>&1
}
usermod -s /bin/sh "$K"
out=$(sftp_ls) || fail "the control's sftp failed: $out"
grep -q '\.ssh' <<<"$out" || fail "the control's sftp listed no .ssh: $out"
usermod -s "$TMP/bin/m-kiosk" "$K"
out=$(sftp_ls) && fail "sftp ended with 0 for the kiosk account: $out"
grep -q '\.ssh' <<<"$out" && fail "sftp listed the kiosk's home: $out"

# A terminal session gets the menu, and leaving it ends the session.
printf '%q ' ssh "${CLIENT[@]}" "${QUIET[@]}" -tt -p "$KIOSK_PORT" "$K@127.0.0.1" >"$TMP/pane.sh"
printf '\necho "ssh ended with status $?"\nexec sleep 600\n' >>"$TMP/pane.sh"
tmx new-session -d -x 80 -y 25 "bash $TMP/pane.sh"
wait_for_menu 20
shows Public || fail "the kiosk's menu is not shown over ssh"
keys Escape
wait_for "ssh ended with status 0" 20
echo PASS
