# The 80x25 screen centred in a larger terminal: at 132x43 the frame's top
# left corner is at column 27, row 10 (margins of 26 columns and 9 rows),
# title, clock and highlight sit where they do on an 80x25 screen, moved by
# the same margins, and clicks are taken from there. A change of size
# centres the screen again at once and clears what it leaves; at 80x24 the
# screen fits as before, but for its bottom row.
source "$(dirname "$0")/menu_lib.sh"

mkdir -p "$TMP/menus"
{
  store_header 2
  menu Tools 0
  menu Games 0
} >"$TMP/menus/velmarix.dat"

# Checks that the screen's top left corner is at column $1, row $2
# (1-based) with blank margins and one frame, and the rest of the screen
# placed from there.
screen_at() {
  local column=$1 row=$2 left=$(($1 - 1)) line
  line=$(screen_row "$row")
  [ "${line:left:1}" = ╔ ] || fail "no corner at column $column of row $row: '$line'"
  [ "${line:0:left}" = "$(repeat ' ' "$left")" ] || fail "left margin of row $row: '$line'"
  [ "$(plain_screen | grep -o ╔ | wc -l)" = 1 ] || fail "more than one corner on the screen"
  for ((line = 1; line < row; ++line)); do
    [ -z "$(screen_row "$line" | tr -d ' ')" ] || fail "top margin row $line: '$(screen_row "$line")'"
  done
  # Title on screen row 21 from column 32, clock on row 22 from column 62
  # (to column 71 for a one-digit hour, 72 for two digits).
  line=$(screen_row $((row + 20)))
  [ "${line:left+31:17}" = "M A I N   M E N U" ] || fail "title row: '$line'"
  line=$(screen_row $((row + 21)))
  [[ ${line:left+60:13} =~ ^\ ([1-9]|1[0-2]):[0-9]{2}:[0-9]{2}\ [AP]M\ +$ ]] || fail "clock row: '$line'"
  # The menus from screen row 3, column 6.
  line=$(screen_row $((row + 2)))
  [ "${line:left+5:5}" = Tools ] || fail "first menu row: '$line'"
}
# Whether row $1 starts with the text $2.
row_starts_with() {
  local line
  line=$(screen_row "$1")
  [ "${line:0:${#2}}" = "$2" ]
}
cursor_hidden() { [ "$(tmx display -p '#{cursor_flag}')" = 0 ]; }

MENU_COLUMNS=132 MENU_ROWS=43 start_menu "$TMP/menus" $'\xfe'
wait_for_menu
wait_for "M A I N   M E N U"
screen_at 27 10
wait_for_highlight_colour Tools
in_highlight Games && fail "Games highlighted as well"
wait_until 10 cursor_hidden || fail "the cursor shows"
# The columns (1-based, first-last) of row $1 on the highlight's brown.
brown_columns() {
  colour_screen | sed -n "$1p" | perl -CS -ne '
    my ($bg, $column, $first, $last) = (49, 0);
    for my $part (split /(\e\[[0-9;]*m)/) {
      if ($part =~ /^\e\[([0-9;]*)m$/) {
        my @codes = split /;/, ($1 eq "" ? "0" : $1);
        while (@codes) {
          my $c = shift @codes;
          if ($c == 38 || $c == 48) {
            my $kind = shift @codes;
            my $n = $kind == 5 ? shift @codes : -1;
            splice @codes, 0, 3 if $kind == 2;
            $bg = 40 + $n if $c == 48 && $n >= 0 && $n < 8;
          }
          elsif ($c == 0 || $c == 49) { $bg = 49 }
          elsif ($c >= 40 && $c <= 47) { $bg = $c }
        }
      } else {
        for my $ch (split //, $part) {
          $column++;
          if ($bg == 43) { $first //= $column; $last = $column }
        }
      }
    }
    print defined $first ? "$first-$last\n" : "none\n";'
}
# The highlight bar spans screen columns 5-36 of screen row 3.
[ "$(brown_columns 12)" = 31-62 ] || fail "highlight bar at columns $(brown_columns 12) of row 12"

# Games is on screen row 4, so terminal row 13; its bar from column 31.
mouse_click 40 13
wait_for_highlight_colour Games
in_highlight Tools && fail "Tools kept the highlight"
keys Up
wait_for_highlight_colour Tools
# A click in the margin does nothing, even where the empty slot after Games
# would be on a terminal of 80x25: Down then moves from Tools to Games.
mouse_click 11 5
keys Down
wait_for_highlight_colour Games

tmx resize-window -x 100 -y 30
wait_until 10 row_starts_with 3 "$(repeat ' ' 10)╔" || fail "not centred again at 100x30"
wait_for "M A I N   M E N U"
screen_at 11 3
tmx resize-window -x 80 -y 24
wait_until 10 row_starts_with 1 "╔══" || fail "not at the top left at 80x24"
screen_at 1 1
shows "╚" && fail "the bottom frame row shows at 80x24"
keys Escape
wait_for_clean_exit
echo PASS
