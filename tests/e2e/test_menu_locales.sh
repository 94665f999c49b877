# The menu in locales other than UTF-8, and in plain ASCII. In the C locale
# and in a Latin-1 locale the user's locale is kept: no UTF-8 byte is ever
# written, the frame comes from the terminal's own line-drawing set, the
# arrows of the key help are ASCII, and an accented letter is written in
# Latin-1 where the locale has it. VELMARIX_ASCII=1 draws everything, frame
# included, in ASCII.
source "$(dirname "$0")/menu_lib.sh"

mkdir -p "$TMP/menus"
# "Café" with the code page 437 e acute.
{
  store_header 2
  menu $'Caf\x82' 0
  menu Games 0
} >"$TMP/menus/velmarix.dat"

# The pane shows characters of the alternate set as the ASCII letters that
# select them, between shift-out and shift-in in the coloured capture.
line_drawing_frame() {
  local top
  top=$(colour_screen | head -1 | sed 's/\x1b\[[0-9;]*m//g')
  [[ $top == $'\x0e'"lq"*"w"*"k"* ]]
}

# Runs the menu with the environment words $1, checks it with the function
# named $2 once it is up, then quits and checks the way out.
check_run() {
  local settings=$1 check=$2
  echo "--- $settings"
  rm -f "$TMP/menus/batch.bat"
  MENU_RAW=1 MENU_ENV=$settings start_menu "$TMP/menus" $'\xfe'
  wait_for "HOME END ESC ENTER"
  wait_for Games
  "$check"
  keys Escape
  wait_for_clean_exit
  grep -q "Loading Exit to Dos" "$TMP/menus/batch.bat" || fail "Quit wrote no launch script"
  # Line drawing in UTF-8 starts with the bytes E2 94 or E2 95.
  LC_ALL=C grep -q $'\xe2' "$TMP/raw.out" && fail "UTF-8 written: $(LC_ALL=C grep -ao $'\xe2..' "$TMP/raw.out" | head -3)"
  return 0
}

in_c_locale() {
  wait_until 10 line_drawing_frame || fail "no line-drawing frame: $(colour_screen | head -1 | od -c | head -3)"
  shows "║" && fail "a double line drawn"
  [[ $(screen_row 24) == *"x  ^ v > < HOME END ESC ENTER"* ]] || fail "key help: $(screen_row 24)"
  shows "Caf?" || fail "no stand-in for the accented letter: $(screen_row 3)"
}
check_run "LANG=C LC_ALL=C" in_c_locale

in_latin1() {
  wait_until 10 line_drawing_frame || fail "no line-drawing frame: $(colour_screen | head -1 | od -c | head -3)"
  [[ $(screen_row 24) == *"x  ^ v > < HOME END ESC ENTER"* ]] || fail "key help: $(screen_row 24)"
  # The pane reads UTF-8, so the Latin-1 letter is looked for in the raw output.
  wait_until 10 env LC_ALL=C grep -q $'Caf\xe9' "$TMP/raw.out" || fail "no Latin-1 e acute written"
}
mkdir -p "$TMP/locales"
if localedef -i en_US -f ISO-8859-1 "$TMP/locales/en_US.ISO-8859-1" >/dev/null 2>&1 ||
  [ -e "$TMP/locales/en_US.ISO-8859-1/LC_CTYPE" ]; then
  check_run "LOCPATH=$TMP/locales LANG=en_US.ISO-8859-1 LC_ALL=en_US.ISO-8859-1" in_latin1
else
  echo "SKIP Latin-1: localedef cannot make an ISO-8859-1 locale here"
fi

in_plain_ascii() {
  local top
  top=$(screen_row 1)
  [ "$top" = "+$(repeat - 38)+$(repeat - 38)+" ] || fail "top row: $top"
  [[ $(screen_row 2) == "|"*"|"*"|"* ]] || fail "second row: $(screen_row 2)"
  [[ $(screen_row 24) == "|  ^ v > < HOME END ESC ENTER"* ]] || fail "key help: $(screen_row 24)"
  colour_screen | grep -q $'\x0e' && fail "the alternate character set is used"
  LC_ALL=C grep -q $'[\x80-\xff]' "$TMP/raw.out" && fail "a byte outside ASCII written"
  return 0
}
check_run "LANG=C.UTF-8 LC_ALL=C.UTF-8 VELMARIX_ASCII=1" in_plain_ascii
check_run "LANG=C LC_ALL=C VELMARIX_ASCII=1" in_plain_ascii
echo PASS
