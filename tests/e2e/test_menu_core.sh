# The menu program on its own: the painted screen and the ticking clock, the
# highlight moving over menus and entries, the launch script and data file
# written on a choice, Quit, the position arguments, a protected entry whose
# password never shows, and the terminal given back each time.
source "$(dirname "$0")/menu_lib.sh"

# --- A fresh folder: the screen as painted, then Quit.
mkdir -p "$TMP/fresh"
start_menu "$TMP/fresh" $'\xfe'
wait_for_menu

bar=$(repeat ═ 38)
blank=$(repeat ' ' 38)
expected=("╔${bar}╦${bar}╗")
for _ in $(seq 18); do expected+=("║${blank}║${blank}║"); done
expected+=("╠${bar}╩${bar}╣")
expected+=("║$(repeat ' ' 30)M A I N   M E N U$(repeat ' ' 30)║")
expected+=("(greeting)" "(banner)")
expected+=("║  ↑ ↓ → ← HOME END ESC ENTER Delete Insert Edit Colors MenuCfg Quit SaveScr  ║")
expected+=("╚$(repeat ═ 77)╝")
# Column 79 lies outside the painted screen.
mapfile -t rows < <(plain_screen | sed 's/ *$//')
[ "${#rows[@]}" = 25 ] || fail "the screen has ${#rows[@]} rows"
for i in "${!expected[@]}"; do
  case ${expected[$i]} in
    "(greeting)" | "(banner)") ;;
    *) [ "${rows[$i]}" = "${expected[$i]}" ] || fail "row $((i + 1)) is '${rows[$i]}'" ;;
  esac
done
[[ ${rows[22]} == "║    VELMARIX.EXE 1.0  Menu Program"* ]] || fail "banner row: ${rows[22]}"
clock_line='^║ +Good (night|morning|afternoon|evening)! +(Mon|Tues|Wednes|Thurs|Fri|Satur|Sun)day, [A-Z][a-z]+ [0-9]{1,2}, [0-9]{4} +[0-9]{1,2}:[0-9]{2}:[0-9]{2} [AP]M +║$'
[[ ${rows[21]} =~ $clock_line ]] || fail "greeting line: ${rows[21]}"

# The clock ticks while the menu waits.
clock() { screen_row 22 | grep -oE '[0-9]{1,2}:[0-9]{2}:[0-9]{2}'; }
first_time=$(clock)
clock_moved() { [ "$(clock)" != "$first_time" ]; }
wait_until 5 clock_moved || fail "the clock stands still at $first_time"

# With no menus the highlight is an empty bar in the first row, on brown
# (blank cells need no foreground).
[[ $(colour_screen | sed -n 3p) =~ \[43m\ {32}$'\e' ]] ||
  fail "no empty highlight bar in row 3"

keys Escape
wait_for_clean_exit
printf '@echo off\r\ncls\r\necho Loading Exit to Dos . . .\r\nc:\r\ncd \\\r\ncls' >"$TMP/exit.bat"
cmp "$TMP/exit.bat" "$TMP/fresh/batch.bat" || fail "the Exit to Dos script differs"
[ "$(stat -c %s "$TMP/fresh/velmarix.dat")" = 319 ] || fail "the new data file is not 319 bytes"
[ "$(stat -c %a "$TMP/fresh/velmarix.dat")" = 600 ] || fail "the new data file is not private"

# --- Menus from a data file: move down, into the entries, choose one.
mkdir -p "$TMP/menus"
{
  store_header 3
  menu Tools 1
  menu Games 2
  menu Vault 1
  entry "Clock" c "" "true" n y n n
  entry "Alpha" c "" "alpha" n y n n
  entry "Beta" d 'games\beta' "beta --fast" n y y n
  entry "Secret" c "" "secret" y n n n
} >"$TMP/menus/velmarix.dat"
set_password "$TMP/menus/velmarix.dat" 72 zoozoo
cp "$TMP/menus/velmarix.dat" "$TMP/given.dat"

start_menu "$TMP/menus" $'\xfe'
wait_for_menu
wait_for_highlight_colour Tools
in_highlight Games && fail "two menus highlighted"
keys Down
wait_for_highlight_colour Games
in_highlight Tools && fail "Tools kept the highlight"
wait_for "Alpha"
keys Enter
wait_for_highlight_colour Alpha
in_highlight Games || fail "the menu lost its highlight in the entry column"
keys Down
wait_for_highlight_colour Beta
in_highlight Alpha && fail "Alpha kept the highlight"
keys Enter
wait_for_clean_exit
printf '@echo off\r\ncls\r\necho Loading Beta . . .\r\nd:\r\ncd \\games\\beta\r\nbeta --fast\r\npause\r\nc:\r\ncd \\%s\r\nm \xb1 \xb1' \
  "$(dos_path "$TMP/menus")" >"$TMP/beta.bat"
cmp "$TMP/beta.bat" "$TMP/menus/batch.bat" || {
  od -c "$TMP/menus/batch.bat" | tail -4
  fail "the launch script for Beta differs"
}
cmp "$TMP/given.dat" "$TMP/menus/velmarix.dat" || fail "the data file changed although nothing was edited"

# --- Position arguments put the highlight on Vault; its entry is protected.
# A wrong password launches nothing; the right one is never shown.
rm "$TMP/menus/batch.bat"
start_menu "$TMP/menus" $'\xfe' $'\xb2' $'\xaf'
wait_for_menu
wait_for_highlight_colour Vault
keys Enter
wait_for_highlight_colour Secret
keys Enter
wait_for "Secret is protected."
wait_for "Type password: "
keys -l zoo
keys Enter
wait_for "HOME END ESC ENTER"
shows "Secret is protected." && fail "the prompt stayed after a wrong password"
[ -e "$TMP/menus/batch.bat" ] && fail "a wrong password launched the entry"
in_highlight Secret || fail "the highlight moved after a wrong password"

keys Enter
wait_for "Type password: "
prompt_column=$(tmx display -p '#{cursor_x}')
keys -l zoozoo
typed() { [ "$(tmx display -p '#{cursor_x}')" = $((prompt_column + 6)) ]; }
wait_until 10 typed || fail "the cursor did not move over the typed password"
plain_screen | grep -q z && fail "the password shows on the screen"
[[ $(screen_row 23) =~ "Type password: "\ +║\ *$ ]] || fail "prompt row: $(screen_row 23)"
keys Enter
wait_for_clean_exit
printf '@echo off\r\ncls\r\necho Loading Secret . . .\r\nc:\r\ncd \\\r\nsecret' >"$TMP/secret.bat"
cmp "$TMP/secret.bat" "$TMP/menus/batch.bat" || fail "the launch script for Secret differs"
echo PASS
