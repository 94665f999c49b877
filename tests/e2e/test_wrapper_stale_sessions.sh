# An m killed with SIGKILL cannot remove its session folder; the next m of
# the same user removes it, since no m holds its lock any more, and leaves
# the folder of an m that still runs. Folders of the user that are only
# named like session folders, below $TMPDIR as below /tmp, keep all they
# hold: m removes no folder it did not make.
source "$(dirname "$0")/wrapper_lib.sh"

mkdir -p "$TMP/menus"
store_file menu=Menu "Entry|c||true|n|y|n|n" >"$TMP/menus/velmarix.dat"

PANE=running start_m --
PANE=running wait_for_menu
running=$(PANE=running session_folders)
PANE=killed start_m --
PANE=killed wait_for_menu
killed=$(PANE=killed; readlink "/proc/$(menu_pid)/cwd")
[ -n "$killed" ] && [ "$killed" != "$running" ] || fail "no second session folder: $killed"
PANE=killed kill -KILL "$(PANE=killed m_pid)" "$(PANE=killed menu_pid)"
PANE=killed wait_until 10 eval '[ -z "$(m_pid)" ]' || fail "m was not killed"
[ -d "$killed" ] || fail "the killed m's folder is gone already"

# $TMPDIR is a base m looks in too; as a home folder may be.
PRIVATE="$TMP/private"
mkdir -m 700 "$PRIVATE" "$PRIVATE/m-photos" "$PRIVATE/m-backup" "$PRIVATE/m-backup/old"
echo "a beach" >"$PRIVATE/m-photos/holiday.jpg"
echo '\documentclass{report}' >"$PRIVATE/m-backup/thesis.tex"
echo "draft" >"$PRIVATE/m-backup/old/thesis.tex"
before=$(folder_listing "$PRIVATE")

PANE=next start_m TMPDIR="$PRIVATE" --
PANE=next wait_for_menu
[ -e "$killed" ] && fail "the killed m's session folder $killed was left"
[ -d "$running" ] || fail "the running m's session folder was removed"
for PANE in running next; do
  keys Escape
  wait_for "m ended with status 0"
done
no_session_folders || fail "session folders left: $(session_folders)"
[ -f "$PRIVATE/m-photos/holiday.jpg" ] || fail "m removed $PRIVATE/m-photos/holiday.jpg"
[ "$(folder_listing "$PRIVATE")" = "$before" ] || fail "m changed what $PRIVATE holds:
$(folder_listing "$PRIVATE")"
echo PASS
