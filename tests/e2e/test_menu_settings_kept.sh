# A colour changed with C and a title changed with M are in force at once,
# are saved when the menu quits, and come back on the next start.
source "$(dirname "$0")/menu_lib.sh"

# The status text in the text colour: grey on black, then on blue.
title_colours() { colours_at "$1" | cut -d/ -f2; }
has_background() { [ "$(title_colours "$1")" = "$2" ]; }

mkdir -p "$TMP/menus"
start_menu "$TMP/menus" $'\xfe'
wait_for_menu
has_background "M A I N   M E N U" 40 || fail "the title is not on black: $(colours_at "M A I N")"

# F1 steps the text colour's background from black to blue; Esc leaves.
keys C
wait_for "Use F1-F8 to configure colors, F9 for defaults, ESC when done."
keys F1
wait_until 10 has_background "Use F1-F8" 44 || fail "F1 did not turn the background blue"
keys Escape
wait_for_menu
has_background "M A I N   M E N U" 44 || fail "the title is not on blue after Esc"

# MenuCfg: add to the title, then walk through every step to the passwords.
keys M
wait_for "Main Title: M A I N   M E N U"
keys -l " PLUS"
wait_for "Main Title: M A I N   M E N U PLUS"
keys Enter
wait_for "Use 24-hour military time? "
keys Enter
wait_for "Reset highlight on return to VELMARIX? "
keys Enter
wait_for "Enter location of Exit to Dos on next page. . . ."
keys Enter
wait_for "Program Name: Exit to Dos"
for _ in $(seq 8); do keys Enter; done
wait_for "Number of seconds before Screen Saver is activated (0=never): "
keys Enter
wait_for "Enter location of Screen Saver on next page. . . ."
keys Enter
wait_for "Program Name: Screen Saver"
for _ in $(seq 8); do keys Enter; done
wait_for "Enter password for protected programs: "
keys Enter
wait_for "Enter password for changes in configuration: "
keys Enter
wait_for "Are the above correct? (Y/N)"
keys y
wait_for_menu
wait_for "M A I N   M E N U PLUS"
keys Escape
wait_for_clean_exit

# The next start shows both.
start_menu "$TMP/menus" $'\xfe'
wait_for_menu
title_row=$(screen_row 21)
# 22 characters start at column (81 - 22) / 2 = 29.
[[ $title_row =~ ^║\ {27}"M A I N   M E N U PLUS"\ +║ ]] || fail "the title row is '$title_row'"
has_background "M A I N   M E N U PLUS" 44 || fail "the blue background was not kept"
has_background "HOME END ESC ENTER" 44 || fail "the key help is not on blue"
keys Escape
wait_for_clean_exit
echo PASS
