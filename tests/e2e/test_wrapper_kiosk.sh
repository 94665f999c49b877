# m as a kiosk (--kiosk, or started by the name m-kiosk, as a login shell
# is): typed arguments reach the program as plain words; a program that
# ends without calling the menu, is killed, or stops on Ctrl-Z, and a menu
# that is killed, all lead back to the menu, and a menu killed twice in a
# row waits for a key; Ctrl-Z and SIGTSTP never stop m; only Exit to Dos
# ends it.
source "$(dirname "$0")/wrapper_lib.sh"
use_private_machine "$@"
needs_private_machine

mkdir -p "$TMP/menus" "$TMP/d" "$TMP/bin"
machine_settings "kiosk_menu = $TMP/menus" "drive_d = $TMP/d"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >args.txt\n' >"$TMP/d/show"
cat >"$TMP/d/stopme" <<STOPME
#!/bin/sh
trap 'kill -9 \$!; echo continued >continued.txt; exit 0' CONT
sleep $SLEEP_SECONDS &
wait
STOPME
chmod +x "$TMP/d/show" "$TMP/d/stopme"
store_file menu=Kiosk \
  "Show|d||./show|n|y|n|y" \
  "Die|c||kill -9 \$\$|n|n|n|n" \
  "Done|c||true|n|n|n|n" \
  "Stopper|d||./stopme|n|y|n|n" >"$TMP/menus/velmarix.dat"
no_pwned() { [ -z "$(find "$TMP" -name 'pwned*')" ]; }
# The menu has started again: another velmarix than $1, and drawn.
menu_again() {
  wait_until 10 eval '[ -n "$(menu_pid)" ] && [ "$(menu_pid)" != "$1" ]' ||
    fail "the menu did not start again"
  wait_for_menu
}
m_running() {
  [ -n "$(m_pid)" ] || fail "m is gone"
  [[ $(ps -o stat= -p "$(m_pid)") != T* ]] || fail "m was stopped"
  shows "m ended" && fail "m ended"
  return 0
}

# m runs as a job of its own, so that Ctrl-Z and SIGTSTP could stop it.
JOB_CONTROL=1 start_m -- --kiosk
wait_for_menu
kill -TSTP "$(m_pid)"

keys Enter Enter
wait_for "Arguments: "
keys -l "a;touch pwned \$(touch pwned2) \`touch pwned3\` \"q\" 'r'"
keys Enter
wait_for_file "$TMP/d/args.txt"
expected=$(printf '%s\n' 'a;touch' pwned '$(touch' 'pwned2)' '`touch' 'pwned3`' '"q"' "'r'")
[ "$(cat "$TMP/d/args.txt")" = "$expected" ] || fail "the arguments came as: $(cat "$TMP/d/args.txt")"
no_pwned || fail "typed arguments ran as commands"
wait_for_menu
wait_for_highlight Show
m_running

# A program killed by a signal, in an entry that does not return: told,
# then the menu again, on the entry last shown.
menu=$(menu_pid)
keys Down
wait_for_highlight Die
keys Enter
wait_for "m: the command was ended by signal 9 (Killed)."
wait_for "Press any key to continue . . ."
keys x
menu_again "$menu"
wait_for_highlight Show
m_running

# An entry that does not return and ends well: straight back to the menu.
menu=$(menu_pid)
keys Down Down
wait_for_highlight Done
keys Enter
menu_again "$menu"
wait_for_highlight Show
m_running

# Ctrl-Z stops the program, m continues it; m itself never stops.
keys Down Down Down
wait_for_highlight Stopper
keys Enter
wait_until 10 sleeper_running || fail "the stopper did not start"
keys C-z
wait_for_file "$TMP/d/continued.txt"
wait_for_menu
wait_for_highlight Stopper
m_running

# A menu killed once starts again at once; killed again in a row, it starts
# again only on a key.
menu=$(menu_pid)
kill -KILL "$menu"
menu_again "$menu"
menu=$(menu_pid)
kill -KILL "$menu"
wait_for "Press any key to try again . . ."
shows "m: the menu was ended by signal 9 (Killed)." || fail "the menu's end was not told"
[ -z "$(menu_pid)" ] || fail "the menu started without a key"
keys x
menu_again "$menu"
m_running

keys Escape
wait_for "m ended with status 0"
tmx kill-server

# Started by the name m-kiosk (the link the build makes), or as login(1)
# starts a login shell, with a leading '-', m is a kiosk with no option.
ln -s "$M" "$TMP/bin/-m-kiosk"
for M_PROGRAM in "$BUILD/m-kiosk" "$TMP/bin/-m-kiosk"; do
  start_m --
  wait_for_menu
  menu=$(menu_pid)
  keys Enter Down Down
  wait_for_highlight Done
  keys Enter
  menu_again "$menu"
  m_running
  keys Escape
  wait_for "m ended with status 0"
  tmx kill-server
done
unset M_PROGRAM

# The installed m-kiosk is a link to m, and m --help tells how to use it.
cmake --install "$BUILD" --prefix "$TMP/inst" >/dev/null || fail "cmake --install failed"
[ "$(readlink "$TMP/inst/bin/m-kiosk")" = m ] || fail "no m-kiosk link installed"
help=$("$M" --help)
for text in --kiosk --no-log m-kiosk /etc/shells; do
  grep -qF -- "$text" <<<"$help" || fail "m --help does not mention $text"
done
echo PASS
