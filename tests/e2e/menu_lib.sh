# Shared by the end-to-end tests of the menu program itself (sourced, with the
# build folder as $1). Builds on the wrapper tests' library for the tmux
# server, the temporary folder, the polling helpers and the data file writer.
source "$(dirname "${BASH_SOURCE[0]}")/wrapper_lib.sh"
VX="$BUILD/velmarix"

# Starts velmarix in folder $1 with the arguments that follow, in a fresh
# pane of $MENU_COLUMNS x $MENU_ROWS (80x25 unless set). When it ends, the
# pane shows its status and records it, with the terminal modes it left, in
# $TMP/status.txt and $TMP/stty.txt.
start_menu() {
  local folder=$1 quoted_args="" a
  shift
  for a in "$@"; do quoted_args+=" $(printf '%q' "$a")"; done
  tmx kill-server 2>/dev/null
  rm -f "$TMP/status.txt" "$TMP/stty.txt"
  cat >"$TMP/menu_pane.sh" <<PANE
cd $(printf '%q' "$folder")
TERM=xterm-256color $(printf '%q' "$VX")$quoted_args
status=\$?
stty -a >"$TMP/stty.txt"
echo \$status >"$TMP/status.txt"
echo "velmarix ended with status \$status"
exec sleep 600
PANE
  tmx new-session -d -x "${MENU_COLUMNS:-80}" -y "${MENU_ROWS:-25}" "bash $TMP/menu_pane.sh"
}

# Waits for velmarix to end and checks that it ended with status 0 and left
# the terminal as it found it: cooked mode, echo, a visible cursor, no
# alternate screen.
wait_for_clean_exit() {
  wait_until 10 test -s "$TMP/status.txt" || fail "velmarix did not end"
  [ "$(cat "$TMP/status.txt")" = 0 ] || fail "velmarix ended with status $(cat "$TMP/status.txt")"
  wait_for "velmarix ended with status 0"
  grep -qE '(^| )icanon( |$)' "$TMP/stty.txt" || fail "canonical input not restored"
  grep -qE '(^| )echo( |$)' "$TMP/stty.txt" || fail "echo not restored"
  [ "$(tmx display -p '#{cursor_flag}')" = 1 ] || fail "the cursor is hidden"
  [ "$(tmx display -p '#{alternate_on}')" = 0 ] || fail "still on the alternate screen"
  shows "HOME END ESC ENTER" && fail "the menu is still on the screen"
  return 0
}

# Row $1 (1-based) of the plain screen.
screen_row() { plain_screen | sed -n "$1p"; }
# The colours in force at the first character of the text $1 on the screen,
# as "FOREGROUND/BACKGROUND" SGR numbers (39 and 49 for the defaults; 256
# colour numbers below 16 are given as their 16-colour codes).
colours_at() {
  # Colours carry over from one line of the capture to the next.
  colour_screen | TEXT=$1 perl -ne '
    BEGIN { ($fg, $bg) = (39, 49) }
    for my $part (split /(\e\[[0-9;]*m)/) {
      if ($part =~ /^\e\[([0-9;]*)m$/) {
        my @codes = split /;/, ($1 eq "" ? "0" : $1);
        while (@codes) {
          my $c = shift @codes;
          if ($c == 0) { ($fg, $bg) = (39, 49) }
          elsif ($c == 38 || $c == 48) {
            shift @codes; my $n = shift @codes;
            my $code = $n < 8 ? 30 + $n : $n < 16 ? 82 + $n : "$c;5;$n";
            $code += 10 if $c == 48 && $n < 16;
            if ($c == 38) { $fg = $code } else { $bg = $code }
          }
          elsif (($c >= 30 && $c <= 37) || ($c >= 90 && $c <= 97) || $c == 39) { $fg = $c }
          elsif (($c >= 40 && $c <= 47) || ($c >= 100 && $c <= 107) || $c == 49) { $bg = $c }
        }
      } elsif (index($part, $ENV{TEXT}) >= 0) {
        print "$fg/$bg\n"; exit;
      }
    }'
}
# The highlight colour 0x6E: bright yellow on brown.
in_highlight() { [ "$(colours_at "$1")" = 93/43 ]; }
wait_for_highlight_colour() { wait_until "${2:-10}" in_highlight "$1" || fail "not in the highlight colour: $1"; }

# $2 copies of the text $1.
repeat() {
  local blanks
  printf -v blanks '%*s' "$2" ""
  printf '%s' "${blanks// /$1}"
}

# Writes a password into a data file made with store_header: the program
# password at offset 72, the configuration password at 88.
set_password() {
  local file=$1 offset=$2 text=$3
  printf '%s' "$text" | dd of="$file" bs=1 seek="$offset" conv=notrunc status=none
}

# The folder as the launch script names it: "cd \" and the path below the root.
dos_path() {
  local physical
  physical=$(cd "$1" && pwd -P)
  physical=${physical#/}
  printf '%s' "${physical//\//\\}"
}
