# Shared by the wrapper's end-to-end tests (sourced, with the build folder as
# $1): a private tmux server, a temporary folder, polling helpers and
# writers for data files with chosen menus.
set -u
BUILD=$(cd "$1" && pwd)
M="$BUILD/m"
TMP=$(mktemp -d)
SOCK="vxwrap_$$_$RANDOM"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
# m's session folders go below this folder, its $XDG_RUNTIME_DIR.
RUN="$TMP/run"
mkdir -m 700 "$RUN"

tmx() { tmux -L "$SOCK" "$@"; }
# Every file and folder below $1 with its kind, size, time, mode and owner,
# and the checksums of the files: equal listings mean nothing changed.
folder_listing() {
  find "$1" -printf '%P %y %s %T@ %m %u\n' | sort
  find "$1" -type f -exec md5sum {} + | sort
}
# The helpers act on the tmux session $PANE when it is set, else on the
# only one.
on_pane() {
  local command=$1
  shift
  tmx "$command" ${PANE:+-t "$PANE"} "$@"
}
# Processes a test starts in the background, ended with it.
BACKGROUND=()
# Accounts and groups a test makes with add_user and add_group, removed
# with it.
ADDED_USERS=()
ADDED_GROUPS=()
cleanup() {
  tmx kill-server 2>/dev/null
  local pid user group
  for pid in "${BACKGROUND[@]}"; do kill "$pid" 2>/dev/null; done
  for user in "${ADDED_USERS[@]}"; do
    # An account's processes (its m, ended with the tmux server) must be
    # gone before userdel takes it.
    wait_until 5 no_processes_of "$user"
    userdel -r "$user" 2>/dev/null
    id "$user" >/dev/null 2>&1 && echo "cleanup: could not remove the account $user" >&2
  done
  for group in "${ADDED_GROUPS[@]}"; do groupdel "$group"; done
  # The private machine's mounts die with its namespace, but the folder
  # they stand on must be free to go now.
  [ -n "${PRIVATE_MACHINE:-}" ] && umount -l /etc "$TMP/machine"
  rm -rf "$TMP"
}
trap cleanup EXIT
# Runs a command as the user nobody, as another local user of the machine
# would: "${AS_NOBODY[@]}" COMMAND. setpriv execs the command, so $! after
# "${AS_NOBODY[@]}" COMMAND & is the command itself.
AS_NOBODY=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)

no_processes_of() { ! pgrep -u "$1" >/dev/null; }
# Makes a local account for the test, with no home and no login shell:
# `add_user NAME [USERADD OPTIONS]` (-U gives it a private group, -g GROUP
# another's, -G GROUP a member of GROUP). Accounts go in the reverse order,
# so one whose primary group is another's goes first; then the groups made
# with `add_group NAME`.
add_user() {
  local name=$1
  shift
  useradd -M -s /usr/sbin/nologin "$@" "$name" || fail "useradd $* $name failed"
  ADDED_USERS=("$name" "${ADDED_USERS[@]}")
}
add_group() {
  groupadd "$1" || fail "groupadd $1 failed"
  ADDED_GROUPS+=("$1")
}

fail() {
  echo "FAIL: $*"
  echo "--- screen:"
  on_pane capture-pane -p 2>/dev/null
  exit 1
}

# ctest counts a test that ends with this status as skipped.
SKIPPED=77
skip() {
  echo "SKIP: $*"
  exit "$SKIPPED"
}
# Tests that switch users or chown files need root; others skip them,
# saying why: `needs_root "REASON"`.
needs_root() { [ "$(id -u)" = 0 ] || skip "not root: $*"; }

# Makes the programs and $TMP reachable for the user $1 (nobody, say): the
# checkout may sit below a private folder (a home folder is 0700), so the
# programs are copied to $TMP/bin, which M then names. Skips when that user
# still cannot reach them ($TMP itself below a private folder).
programs_for() {
  local user=$1 program
  chmod 755 "$TMP"
  mkdir -m 755 "$TMP/bin"
  for program in m velmarix vxsetup; do
    install -m 755 "$BUILD/$program" "$TMP/bin/$program"
  done
  ln -s m "$TMP/bin/m-kiosk"
  M="$TMP/bin/m"
  runuser -u "$user" -- test -x "$M" ||
    skip "$user cannot reach $TMP; set TMPDIR to a folder every user can enter"
}

plain_screen() { on_pane capture-pane -p -N; }
colour_screen() { on_pane capture-pane -p -e -N; }

# Polls until a condition holds, for at most $1 seconds.
wait_until() {
  local limit=$1
  shift
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}
shows() { plain_screen | grep -qF -- "$1"; }
# A menu or entry name drawn in the highlight bar (yellow on brown).
highlighted() { colour_screen | grep -qE -- "43m $1"; }
wait_for() { wait_until "${2:-10}" shows "$1" || fail "timed out waiting for: $1"; }
wait_for_highlight() { wait_until "${2:-10}" highlighted "$1" || fail "not highlighted: $1"; }
wait_for_file() { wait_until "${2:-10}" test -e "$1" || fail "no file $1"; }
# The menu is up once its key help line shows.
wait_for_menu() { wait_for "HOME END ESC ENTER" "${1:-10}"; }
keys() { on_pane send-keys "$@"; }
pane_flag() { on_pane display -p "#{$1}"; }

# Starts m in an 80x25 pane on the menu folder $TMP/menus:
# `start_m ENV=VALUE... -- ARGS...`. When m ends, the pane shows its status
# and records the terminal modes it left behind in $TMP/stty$PANE.txt.
# Set for one call: PANE=NAME starts it in a tmux session of that name;
# AS_USER=USER runs m as that user; LAUNCHER=COMMAND runs m through
# COMMAND (given m's environment and command line); M_PROGRAM=PATH starts m by another
# name; JOB_CONTROL=1 runs m as a job of its own, as an interactive shell
# does (so Ctrl-Z and SIGTSTP could stop it).
start_m() {
  local environment=(VELMARIX_HOME="$TMP/menus" XDG_RUNTIME_DIR="$RUN")
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    environment+=("$1")
    shift
  done
  [ $# -gt 0 ] && shift
  local quoted_env="" quoted_args="" a launcher=env
  for a in "${environment[@]}"; do quoted_env+=" $(printf '%q' "$a")"; done
  for a in "$@"; do quoted_args+=" $(printf '%q' "$a")"; done
  [ -n "${AS_USER:-}" ] && launcher="runuser -u $AS_USER -- env"
  [ -n "${LAUNCHER:-}" ] && launcher="$LAUNCHER env"
  cat >"$TMP/pane${PANE:-}.sh" <<PANE
${JOB_CONTROL:+set -m}
cd "$TMP"
$launcher$quoted_env $(printf '%q' "${M_PROGRAM:-$M}")$quoted_args
echo "m ended with status \$?"
stty -a >"$TMP/stty${PANE:-}.txt"
exec sleep 600
PANE
  tmx new-session -d ${PANE:+-s "$PANE"} -x 80 -y 25 "bash $TMP/pane${PANE:-}.sh"
}

# An entry that runs "sleep $SLEEP_SECONDS" is a sleeper of this run alone,
# so parallel runs never see each other's.
SLEEP_SECONDS=$((300 + $$ % 5000))
sleeper_running() { pgrep -f "sleep $SLEEP_SECONDS\$" >/dev/null; }

# The process ids of m and of the menu it runs (empty when there is none).
m_pid() {
  local tty
  tty=$(pane_flag pane_tty)
  pgrep -t "${tty#/dev/}" -x -- "$(basename "${M_PROGRAM:-$M}" | cut -c1-15)"
}
menu_pid() { pgrep -P "$(m_pid)" -x velmarix; }
# The session folders below $RUN.
session_folders() { find "$RUN" -mindepth 1 -maxdepth 1; }
no_session_folders() { [ -z "$(session_folders)" ]; }
# The terminal as m left it: canonical input, echo, a visible cursor and the
# normal screen. $1 is the recorded `stty -a`.
terminal_restored() {
  grep -qE '(^| )icanon( |$)' "$1" || fail "canonical input not restored"
  grep -qE '(^| )echo( |$)' "$1" || fail "echo not restored"
  [ "$(pane_flag cursor_flag)" = 1 ] || fail "the cursor is hidden"
  [ "$(pane_flag alternate_on)" = 0 ] || fail "still on the alternate screen"
}

# Data file writing: fixed fields padded with NUL bytes.
field() {
  local LC_ALL=C # a field's length is in bytes, whatever the text
  # A text longer than its field would make head read /dev/zero for ever.
  [ "${#2}" -le "$1" ] || {
    echo "FAIL: field: \"$2\" is longer than $1 bytes" >&2
    exit 1
  }
  printf '%s' "$2"
  head -c $(($1 - ${#2})) /dev/zero
}
# name drive directory execute protected return pause arguments
entry() {
  field 30 "$1"; field 2 "$2"; field 32 "$3"; field 32 "$4"
  field 2 "$5"; field 2 "$6"; field 2 "$7"; field 2 "$8"
}
byte() { printf "\\x$(printf %02x "$1")"; }
# The header of a data file with the built-in settings and $1 menus;
# EXIT_ENTRY and SAVER_ENTRY, when set, hold another Exit to Dos or Screen
# Saver entry (the eight fields joined by '|'), SAVER_SECONDS another
# screen-saver delay (0-255).
store_header() {
  field 64 "M A I N   M E N U"
  printf '\x00\x07\x00\x06\x00\x0f\x00\x6e'
  field 16 ""
  field 16 ""
  local fields
  if [ -n "${EXIT_ENTRY:-}" ]; then
    IFS='|' read -r -d '' -a fields < <(printf '%s|' "$EXIT_ENTRY")
    entry "${fields[@]}"
  else
    entry "Exit to Dos" c "" cls n n n ""
  fi
  if [ -n "${SAVER_ENTRY:-}" ]; then
    IFS='|' read -r -d '' -a fields < <(printf '%s|' "$SAVER_ENTRY")
    entry "${fields[@]}"
  else
    entry "Screen Saver" c "" cls n y y ""
  fi
  byte "${SAVER_SECONDS:-0}"
  byte 0
  field 2 n
  field 2 n
  byte "$1"
}
# menu NAME COUNT
menu() {
  field 30 "$1"
  byte "$2"
  byte 0
}
# A whole data file with the built-in settings: `store_file menu=NAME ENTRY...
# menu=NAME ENTRY...`, each ENTRY the eight fields of `entry` joined by '|'
# (a field may hold a line feed). The counts come from the arguments.
store_file() {
  local names=() counts=() spec fields i
  for spec in "$@"; do
    if [[ $spec == menu=* ]]; then
      names+=("${spec#menu=}")
      counts+=(0)
    else
      counts[-1]=$((counts[-1] + 1))
    fi
  done
  store_header "${#names[@]}"
  for i in "${!names[@]}"; do menu "${names[i]}" "${counts[i]}"; done
  for spec in "$@"; do
    [[ $spec == menu=* ]] && continue
    # The closing '|' keeps an empty last field.
    IFS='|' read -r -d '' -a fields < <(printf '%s|' "$spec")
    [ "${#fields[@]}" -eq 8 ] || {
      echo "FAIL: store_file: not eight fields: $spec" >&2
      exit 1
    }
    entry "${fields[@]}"
  done
}

# A machine of the test's own, for what reads /etc (a kiosk reads its menu
# folder and limits from /etc/velmarix.conf alone): `use_private_machine
# "$@"` right after sourcing this file runs the whole test again, as root,
# in a private mount namespace where /etc is an overlay, so that the
# settings file, accounts and groups it makes go with it. Where that cannot
# be (not root, no unshare, no overlay) the test goes on here, and
# `on_private_machine` is false: `needs_private_machine` then skips it, or
# a test skips only its parts that need one.
PRIVATE_MACHINE=""
use_private_machine() {
  if [ -n "${VX_PRIVATE_MACHINE:-}" ]; then
    local w="$TMP/machine"
    mkdir -p "$w" && mount -t tmpfs -o mode=700 tmpfs "$w" &&
      mkdir -p "$w/upper" "$w/work" &&
      mount -t overlay overlay -o "lowerdir=/etc,upperdir=$w/upper,workdir=$w/work" /etc &&
      PRIVATE_MACHINE=1
    return 0
  fi
  [ "$(id -u)" = 0 ] || return 0
  command -v unshare >/dev/null || return 0
  unshare --mount --propagation private true 2>/dev/null || return 0
  unshare --mount --propagation private env VX_PRIVATE_MACHINE=1 bash "$0" "$@"
  exit $?
}
on_private_machine() { [ -n "$PRIVATE_MACHINE" ]; }
needs_private_machine() {
  on_private_machine ||
    skip "needs root, unshare and an overlay file system, to give /etc/velmarix.conf to a machine of its own"
}
# Writes /etc/velmarix.conf of the private machine, one argument a line,
# root's and 0644 as the administrator leaves it.
machine_settings() {
  on_private_machine || fail "machine_settings outside a private machine"
  printf '%s\n' "$@" >/etc/velmarix.conf
  chown root:root /etc/velmarix.conf
  chmod 644 /etc/velmarix.conf
}
# For a test with cases in a kiosk and out of one: on a private machine,
# writes the settings (`kiosk_option LINE...`) and sets KIOSK to --kiosk;
# elsewhere KIOSK is empty, and the test says that its kiosk's cases are
# skipped.
kiosk_option() {
  KIOSK=""
  if on_private_machine; then
    machine_settings "$@"
    KIOSK=--kiosk
  else
    echo "SKIP the kiosk's cases: a kiosk's menu needs a private machine, which needs root"
  fi
}
