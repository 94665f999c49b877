# A kiosk leads to no shell. Whoever starts the session (su with a PATH of
# their own, an ssh client sending LANG) chooses none of the kiosk's
# environment: m runs nothing from PATH before the menu (no tput), and its
# programs get an allow-list with SHELL=/usr/sbin/nologin, LESSSECURE=1 and
# a pager in secure mode, so a program's own "run a shell" (a pager's !)
# fails and the menu comes back. Menus without a configuration password
# cannot be changed there, while outside a kiosk the same menus can.
source "$(dirname "$0")/wrapper_lib.sh"
use_private_machine "$@"
needs_private_machine

mkdir -p "$TMP/menus" "$TMP/d" "$TMP/evil"
machine_settings "kiosk_menu = $TMP/menus" "drive_d = $TMP/d"
# What a hostile PATH would have run as the kiosk user.
for program in tput velmarix less more sh; do
  printf '#!/bin/sh\ntouch %s/ran-%s\n' "$TMP/evil" "$program" >"$TMP/evil/$program"
  chmod +x "$TMP/evil/$program"
done
seq 1 200 >"$TMP/d/rules.txt"
# The entry shows a document through the user's pager, as man, git and mail
# readers do.
store_file menu=Kiosk \
  "Environment|d||env >e|n|y|n|n" \
  "Shell escape|d||\$SHELL|n|y|n|n" \
  "Rules|d||\$PAGER rules.txt|n|y|n|n" >"$TMP/menus/velmarix.dat"
cp "$TMP/menus/velmarix.dat" "$TMP/before.dat"
mkdir -p "$TMP/own/velmarix"
store_file menu=Own "Own shell|c||sh -i|n|y|n|n" >"$TMP/own/velmarix/velmarix.dat"

start_m "PATH=$TMP/evil:$PATH" "VELMARIX_DRIVE_D=$TMP/evil" "XDG_DATA_HOME=$TMP/own" \
  "VELMARIX_SYSTEM_MENU=$TMP/own/velmarix" "TERMINFO=$TMP/evil" "LANG=$TMP/evil" \
  "LC_MESSAGES=$TMP/evil" LC_TIME=C.UTF-8 TZ=/etc/shadow DISPLAY=:7 EDITOR=vi VISUAL=vi \
  PAGER=more LESSOPEN="|touch $TMP/evil/ran-lessopen" SHELL=/bin/bash LESSSECURE= -- --kiosk
wait_for_menu
shows "Own shell" && fail "the kiosk took a menu that its user could write"
keys Enter Enter
wait_for_file "$TMP/d/e"
user=$(id -un)
home=$(getent passwd "$user" | cut -d: -f6)
expected="DISPLAY=:7
HOME=$home
LC_ALL=C.UTF-8
LC_TIME=C.UTF-8
LESSSECURE=1
LOGNAME=$user
PAGER=less
PATH=/usr/local/bin:/usr/bin:/bin
SHELL=/usr/sbin/nologin
TERM=$(tmx display -p '#{default-terminal}')
USER=$user"
actual=$(grep -v '^PWD=\|^SHLVL=\|^_=\|^OLDPWD=' "$TMP/d/e" | sort)
[ "$actual" = "$expected" ] || fail "a kiosk program's environment:
$actual"
wait_for_menu
keys Down Enter
wait_for "m: the command ended with status 1."
keys Space
wait_for_menu
# The pager's ! would run a command; in secure mode it does not.
keys Down
wait_for_highlight Rules
keys Enter
wait_for "rules.txt"
keys -l "!"
# less in secure mode refuses at once; a pager that takes commands asks for one.
if wait_until 5 shows "not available"; then
  keys Enter q
else
  keys -l "touch $TMP/d/pwned"
  keys Enter
  wait_until 5 test -e "$TMP/d/pwned"
  keys Enter q
fi
wait_for_menu
[ -e "$TMP/d/pwned" ] && fail "the pager ran a command"
[ -z "$(ls "$TMP/evil" | grep ran-)" ] || fail "m ran programs from PATH: $(ls "$TMP/evil")"
keys Insert
wait_for "The menus cannot be changed here: no configuration password is set."
shows "Configuration is protected." && fail "a password was asked for first"
keys Space
wait_for_menu
keys Escape Escape
wait_for "m ended with status 0"
cmp -s "$TMP/before.dat" "$TMP/menus/velmarix.dat" || fail "the kiosk changed the menus"
tmx kill-server

# The same menus outside a kiosk open for changes (no password is set).
start_m "VELMARIX_DRIVE_D=$TMP/d" --
wait_for_menu
keys Insert
wait_for "Menu Name:"
echo PASS
