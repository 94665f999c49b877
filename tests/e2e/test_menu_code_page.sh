# A menu folder in code page 866, set in its velmarix.ini: a menu and an
# entry named in Cyrillic are typed into the forms from a UTF-8 terminal
# and saved as code page 866 bytes, while the command field takes ASCII
# alone; m's loading line shows the name; the export names the code page,
# and an import of it makes the same bytes in a new folder, writes nothing
# in the folder itself and is refused, by its line, in a folder of code
# page 437. The menus show in Cyrillic in a KOI8-R locale (made in a
# private LOCPATH), m's loading line too, and as question marks in the C
# locale, which has no Cyrillic.
source "$(dirname "$0")/menu_lib.sh"
VXSETUP="$BUILD/vxsetup"
MENUS="$TMP/menus"
DATA="$MENUS/velmarix.dat"
INI="$MENUS/velmarix.ini"
# Редакторы and Вим in code page 866 and in KOI8-R.
MENU_866=$'\x90\xa5\xa4\xa0\xaa\xe2\xae\xe0\xeb'
ENTRY_866=$'\x82\xa8\xac'
MENU_KOI8=$'\xf2\xc5\xc4\xc1\xcb\xd4\xcf\xd2\xd9'
ENTRY_KOI8=$'\xf7\xc9\xcd'

mkdir -p "$MENUS" "$TMP/d/work"
printf 'code_page = 866\n' >"$INI"
start_m TERM=xterm-256color "VELMARIX_DRIVE_D=$TMP/d" --
wait_for_menu

keys I
wait_for "Menu Name: "
keys -l "Редакторы"
keys Enter
wait_for_menu
wait_for_highlight_colour "Редакторы"

# The command field refuses the Cyrillic letter; the name takes it.
keys Enter
keys I
wait_for "Program Name: "
for field in "Вим" d work "printf ok > outЖ.txt" n y y n; do
  keys -l "$field"
  keys Enter
done
wait_for_menu
wait_for_highlight_colour "Вим"
LC_ALL=C grep -qaF "$MENU_866" "$DATA" || fail "the menu's name is not in code page 866"
LC_ALL=C grep -qaF "$ENTRY_866" "$DATA" || fail "the entry's name is not in code page 866"
grep -qaF "printf ok > out.txt" "$DATA" || fail "the command field took more than ASCII"
[ "$(cat "$INI")" = "code_page = 866" ] || fail "velmarix.ini was written again: $(cat "$INI")"

# The loading line stands while the entry's pause waits.
keys Enter
wait_for "Press any key to continue"
shows "Loading Вим . . ." || fail "m's loading line: $(plain_screen | grep Loading)"
keys Enter
wait_for_menu
keys Escape
wait_for_highlight_colour "Редакторы"
keys Escape
wait_for "m ended with status 0"
tmx kill-server

# Out as text and in again, byte for byte.
"$VXSETUP" --export "$MENUS" >"$TMP/menus.txt" || fail "the export failed"
[ "$(sed -n 2p "$TMP/menus.txt")" = "code_page = 866" ] ||
  fail "the export does not name its code page first: $(head -3 "$TMP/menus.txt")"
grep -qxF 'name = "Редакторы"' "$TMP/menus.txt" || fail "the export lacks the menu's name"
grep -qxF 'name = "Вим"' "$TMP/menus.txt" || fail "the export lacks the entry's name"
"$VXSETUP" --import "$TMP/menus.txt" "$TMP/copy" >/dev/null || fail "the import into a new folder failed"
cmp -s "$DATA" "$TMP/copy/velmarix.dat" || fail "the new folder's data file differs"
grep -qx "code_page = 866" "$TMP/copy/velmarix.ini" || fail "the new folder's velmarix.ini lacks the code page"
"$VXSETUP" --import "$TMP/menus.txt" "$MENUS" >"$TMP/out.txt" || fail "the import back failed"
[ "$(head -n 1 "$TMP/out.txt")" = unchanged ] || fail "the import back said: $(cat "$TMP/out.txt")"

# A folder of code page 437 keeps it, and refuses what it cannot hold.
printf '[menu]\nname = "Latin"\n' | "$VXSETUP" --import - "$TMP/latin" >/dev/null ||
  fail "the import into a folder of code page 437 failed"
cp "$TMP/latin/velmarix.dat" "$TMP/latin.dat"
status=0
"$VXSETUP" --import "$TMP/menus.txt" "$TMP/latin" 2>"$TMP/errors.txt" >/dev/null || status=$?
[ "$status" = 1 ] || fail "the refused import ended with status $status"
line=$(grep -nxF 'name = "Редакторы"' "$TMP/menus.txt" | cut -d: -f1)
grep -qF "$TMP/menus.txt:$line: the character U+0420 has no code page 437 form" "$TMP/errors.txt" ||
  fail "the refusal does not name line $line: $(cat "$TMP/errors.txt")"
cmp -s "$TMP/latin/velmarix.dat" "$TMP/latin.dat" || fail "the refused import changed the data file"
[ -e "$TMP/latin/velmarix.ini" ] && fail "the refused import made velmarix.ini"

# In the C locale: the frame and ASCII as ever, the Cyrillic letters as
# question marks.
in_c_locale() {
  wait_for "?????????"
  shows "???" || fail "no stand-ins for the entry: $(screen_row 3)"
  LC_ALL=C grep -q $'[\x80-\xff]' "$TMP/raw.out" && fail "a byte outside ASCII written in the C locale"
  return 0
}
MENU_RAW=1 MENU_ENV="LANG=C LC_ALL=C" start_menu "$MENUS" $'\xfe'
wait_for_menu
in_c_locale
keys Escape
wait_for_clean_exit

# In KOI8-R: the names in its own bytes. The pane reads UTF-8, so they are
# looked for in what velmarix wrote.
mkdir -p "$TMP/locales"
if ! localedef -i ru_RU -f KOI8-R "$TMP/locales/ru_RU.KOI8-R" >/dev/null 2>&1 &&
  [ ! -e "$TMP/locales/ru_RU.KOI8-R/LC_CTYPE" ]; then
  echo "SKIP KOI8-R: localedef cannot make a KOI8-R locale here; the C locale was checked"
  echo PASS
  exit 0
fi
KOI8=(LOCPATH="$TMP/locales" LANG=ru_RU.KOI8-R LC_ALL=ru_RU.KOI8-R)
MENU_RAW=1 MENU_ENV="${KOI8[*]}" start_menu "$MENUS" $'\xfe'
wait_for_menu
wait_until 10 env LC_ALL=C grep -qaF "$MENU_KOI8" "$TMP/raw.out" ||
  fail "the menu's name was not written in KOI8-R: $(LC_ALL=C od -c "$TMP/raw.out" | head -20)"
keys Escape
wait_for_clean_exit

# m's loading line in KOI8-R too.
start_m TERM=xterm-256color "VELMARIX_DRIVE_D=$TMP/d" "${KOI8[@]}" --
wait_for_menu
tmx pipe-pane -o "cat >>$(printf '%q' "$TMP/m_raw.out")"
# Into the entry column, and the entry run.
keys Enter Enter
wait_for "Press any key to continue"
LC_ALL=C grep -qaF "Loading $ENTRY_KOI8 . . ." "$TMP/m_raw.out" ||
  fail "m's loading line was not written in KOI8-R: $(LC_ALL=C grep -a Loading "$TMP/m_raw.out" | od -c | head)"
keys Enter
wait_for_menu
keys Escape
keys Escape
wait_for "m ended with status 0"
echo PASS
