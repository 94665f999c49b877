# A menu folder shared by many users. Each session of m keeps its launch
# scripts to itself, so two users at once on one root-owned folder both
# launch an entry and come back, and not one file of the folder changes; a
# data file the user cannot read is never replaced and the menu runs on the
# built-in settings; and a folder or data file that someone else could have
# written is refused before anything runs.
source "$(dirname "$0")/wrapper_lib.sh"
needs_root "the test runs m as a second user, and chowns files to it"
# The kiosk's case takes its menu from the machine's settings.
use_private_machine "$@"
needs_private_machine

# The other user must reach the menus and the programs.
programs_for nobody
mkdir -m 755 "$TMP/menus"
mkdir -m 1777 "$TMP/out"
store_file menu=Shared "Who|d||id -un > ran.\$(id -u)|n|y|n|n" >"$TMP/menus/velmarix.dat"
chmod 644 "$TMP/menus/velmarix.dat"
listing() { folder_listing "$TMP/menus"; }
listing >"$TMP/before.txt"
NOBODY_ID=$(id -u nobody)

PANE=root start_m "VELMARIX_DRIVE_D=$TMP/out" --
PANE=other AS_USER=nobody start_m "VELMARIX_DRIVE_D=$TMP/out" --
PANE=root wait_for_menu
PANE=other wait_for_menu
# Two sessions, two private folders, each of its own user.
root_session=$(PANE=root; readlink "/proc/$(menu_pid)/cwd")
other_session=$(PANE=other; readlink "/proc/$(menu_pid)/cwd")
[ -n "$root_session" ] && [ "$root_session" != "$other_session" ] ||
  fail "the sessions share a folder: $root_session and $other_session"
[ "$(stat -c '%U %a' "$other_session")" = "nobody 700" ] ||
  fail "the other user's session folder is $(stat -c '%U %a' "$other_session")"

PANE=root keys Enter Enter
PANE=other keys Enter Enter
wait_for_file "$TMP/out/ran.0"
wait_for_file "$TMP/out/ran.$NOBODY_ID"
[ "$(cat "$TMP/out/ran.$NOBODY_ID")" = nobody ] || fail "the entry ran as $(cat "$TMP/out/ran.$NOBODY_ID")"
for PANE in root other; do
  wait_for_menu
  wait_for_highlight Who
  keys Escape Escape
  wait_for "m ended with status 0"
done
unset PANE
listing >"$TMP/after.txt"
diff "$TMP/before.txt" "$TMP/after.txt" || fail "the shared menu folder changed"
[ -e "$other_session" ] && fail "the other user's session folder was left behind"
tmx kill-server

# A data file its user may not read: the menu comes up on the built-in
# settings, says why, and the file stays as it was. Here it is a kiosk's,
# root's and 0600; the built-in Exit to Dos entry is then the way out.
mkdir -m 755 "$TMP/own"
store_file menu=Secret "Hidden|c||true|n|y|n|n" >"$TMP/own/velmarix.dat"
chmod 600 "$TMP/own/velmarix.dat"
machine_settings "kiosk_menu = $TMP/own"
md5sum "$TMP/own/velmarix.dat" >"$TMP/own.md5"
AS_USER=nobody start_m -- --kiosk
wait_for "Cannot read velmarix.dat: Permission denied; built-in settings."
keys Space
wait_for_menu
shows Secret && fail "the menu read a file its user may not read"
keys Escape
# The menu may say on its way out that it could not save the file.
quit_or_error() { shows "m ended" || shows 'in creating file "velmarix.dat"!'; }
wait_until 10 quit_or_error || fail "the menu did not end"
shows "m ended" || keys Space
wait_for "m ended with status 0"
md5sum -c --quiet "$TMP/own.md5" || fail "the unreadable data file was replaced"
[ "$(stat -c %a "$TMP/own/velmarix.dat")" = 600 ] || fail "the data file's mode changed"
tmx kill-server

# Folders and data files that someone else could have written: refused in
# one line, before a session folder is made or the menu starts.
refuse() {  # folder mode, folder owner, data file mode, data file owner, message
  rm -rf "$TMP/bad"
  mkdir "$TMP/bad"
  store_file menu=Planted "Run|c||touch planted-ran|n|y|n|n" >"$TMP/bad/velmarix.dat"
  chmod "$3" "$TMP/bad/velmarix.dat"
  chown "$4" "$TMP/bad/velmarix.dat"
  chmod "$1" "$TMP/bad"
  chown "$2" "$TMP/bad"
  start_m "VELMARIX_HOME=$TMP/bad" --
  wait_for "m ended with status 1"
  # Lines as printed, not as the pane wraps them.
  local printed
  printed=$(on_pane capture-pane -p -J | grep .)
  [ "$printed" = "m: refusing the $5"$'\n'"m ended with status 1" ] ||
    fail "not the one line of refusal for $*: $printed"
  no_session_folders || fail "a session began in a refused folder ($*)"
  tmx kill-server
}
refuse 777 root 644 root "menu folder $TMP/bad: it is writable by every user (mode 0777)."
refuse 1777 root 644 root "menu folder $TMP/bad: it is writable by every user (mode 1777)."
refuse 755 nobody 644 root "menu folder $TMP/bad: it belongs to another user (uid $NOBODY_ID)."
refuse 755 root 666 root "data file $TMP/bad/velmarix.dat: it is writable by every user (mode 0666)."
refuse 700 root 644 nobody "data file $TMP/bad/velmarix.dat: it belongs to another user (uid $NOBODY_ID)."
echo PASS
