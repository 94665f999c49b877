# Accessible mode, for screen readers and braille displays, which follow the
# terminal's cursor: with m --accessible the cursor shows and stands on the
# first letter of the highlighted name after every key, in the menu column
# and in the entry column, where typing goes in the entry form and at the
# password prompt, and back on the highlight after each; a '>' marks the
# highlight, lines are ASCII and the clock has no seconds. VELMARIX_ACCESSIBLE
# and the user's preference turn it on too; without either it stays off.
source "$(dirname "$0")/menu_lib.sh"

mkdir -p "$TMP/menus" "$TMP/config/velmarix"
{
  store_header 3
  menu Tools 1
  menu Games 2
  menu Vault 1
  entry "Clock" c "" "true" n y n n
  entry "Alpha" c "" "true" n y n n
  entry "Beta" c "" "true" n y n n
  entry "Secret" c "" "true" y y n n
} >"$TMP/menus/velmarix.dat"
set_password "$TMP/menus/velmarix.dat" 72 zoozoo
# The user's own preference says no: the flag and the variable win over it,
# and whatever the machine's file says, the preference of no holds alone.
preference() { printf 'accessible = %s\n' "$1" >"$TMP/config/velmarix/velmarix.conf"; }
preference no

# The cursor as tmux has it, "X,Y" from 0, and whether it shows.
cursor() { tmx display -p '#{cursor_x},#{cursor_y}'; }
cursor_shown() { [ "$(pane_flag cursor_flag)" = 1 ]; }
# Where the first letter of NAME stands ("X,Y" from 0) when the mark is
# before it, in the menu column (menus) or the entry column (entries).
marked_name() {
  local name=$1 side=$2 y=0 line part offset=0
  [ "$side" = entries ] && offset=40
  while IFS= read -r line; do
    part=${line:$offset:38}
    if [[ $part == *">$name "* ]]; then
      part=${part%%">$name "*}
      echo "$((offset + ${#part} + 1)),$y"
      return 0
    fi
    y=$((y + 1))
  done < <(plain_screen)
  return 1
}
# Where the text TEXT ends on the screen ("X,Y" from 0): where typing after
# it goes.
after_text() {
  local y=0 line
  while IFS= read -r line; do
    if [[ $line == *"$1"* ]]; then
      line=${line%%"$1"*}
      echo "$((${#line} + ${#1})),$y"
      return 0
    fi
    y=$((y + 1))
  done < <(plain_screen)
  return 1
}
cursor_on() {
  local want
  want=$("$@") && [ "$(cursor)" = "$want" ] && cursor_shown
}
# Waits until the cursor shows on the highlighted NAME of SIDE.
on_highlight() {
  wait_until 10 cursor_on marked_name "$1" "$2" ||
    fail "the cursor is not on the highlighted $1 ($2): at $(cursor), shown $(pane_flag cursor_flag), $1 at $(marked_name "$1" "$2")"
}
# Waits until the cursor shows right after TEXT.
after() {
  wait_until 10 cursor_on after_text "$1" ||
    fail "the cursor is not after '$1': at $(cursor), shown $(pane_flag cursor_flag), the text ends at $(after_text "$1")"
}

# --- m --accessible: a walk over the menus and entries.
start_m XDG_CONFIG_HOME="$TMP/config" -- --accessible
wait_for_menu
on_highlight Tools menus
for step in "Down Games menus" "Enter Alpha entries" "Down Beta entries" "Left Games menus" \
  "End Vault menus" "Home Tools menus" "End Vault menus" "Enter Secret entries"; do
  read -r key name side <<<"$step"
  keys "$key"
  on_highlight "$name" "$side"
done
# One mark a column: the menu's and the entry's.
marks() { plain_screen | grep -o '>[A-Z][a-z]*' | sort | tr '\n' ' '; }
[ "$(marks)" = ">Secret >Vault " ] || fail "marks: $(marks)"
# Plain characters: the frame in ASCII, the key help's arrows too, and a
# clock of hours and minutes.
row() { screen_row "$1" | sed 's/ *$//'; }
[ "$(row 1)" = "+$(repeat - 38)+$(repeat - 38)+" ] || fail "top row: $(row 1)"
shows "|  ^ v > < HOME END ESC ENTER" || fail "no ASCII arrows in the key help"
[[ $(row 22) =~ \ [0-9]{1,2}:[0-9]{2}\ [AP]M\ +\|$ ]] || fail "clock: $(row 22)"
plain_screen | LC_ALL=C grep -q '[^ -~]' && fail "a character outside ASCII on the screen"

# The entry form: after the name in its field; back on the highlight when
# it ends.
keys E
wait_for "Program Name: "
after "Program Name: Secret"
for _ in 1 2 3 4 5 6 7 8; do keys Enter; done
wait_until 10 eval '! shows "Program Name: "' || fail "the form did not end"
on_highlight Secret entries

# The password prompt: after it, then after what is typed; back on the
# highlight after a wrong password.
keys Enter
wait_for "Type password: "
after "Type password: "
prompt=$(cursor)
keys -l x
wait_until 10 eval '[ "$(cursor)" = "$((${prompt%,*} + 1)),${prompt#*,}" ]' ||
  fail "the cursor did not move over the typed character: $(cursor)"
cursor_shown || fail "the cursor is hidden at the prompt"
keys Enter
wait_for "Wrong password."
wait_until 10 eval '! shows "Wrong password."' || fail "the wrong password's wait did not end"
on_highlight Secret entries

keys Escape
on_highlight Vault menus
keys Escape
wait_for "m ended with status 0"

# --- The menu on its own: VELMARIX_ACCESSIBLE over a preference of no, the
# preference of yes, and neither.
# VELMARIX_ACCESSIBLE=0 asks for nothing, whatever the environment the test
# started in holds.
for way in variable preference neither; do
  case $way in
    variable)
      MENU_ENV="XDG_CONFIG_HOME=$TMP/config VELMARIX_ACCESSIBLE=1"
      preference no
      ;;
    preference)
      MENU_ENV="XDG_CONFIG_HOME=$TMP/config VELMARIX_ACCESSIBLE=0"
      preference yes
      ;;
    neither)
      MENU_ENV="XDG_CONFIG_HOME=$TMP/config VELMARIX_ACCESSIBLE=0"
      preference no
      ;;
  esac
  start_menu "$TMP/menus" $'\xfe'
  wait_for_menu
  wait_for_highlight_colour Tools
  if [ "$way" = neither ]; then
    marked_name Tools menus && fail "neither: the highlight is marked"
    [ "$(pane_flag cursor_flag)" = 0 ] || fail "neither: the cursor shows"
  else
    on_highlight Tools menus
  fi
  keys Escape
  wait_for_clean_exit
done
echo PASS
