# Shared by the end-to-end tests of the menu program itself (sourced, with the
# build folder as $1). Builds on the wrapper tests' library for the tmux
# server, the temporary folder, the polling helpers and the data file writer.
source "$(dirname "${BASH_SOURCE[0]}")/wrapper_lib.sh"
VX="$BUILD/velmarix"

# Starts velmarix in folder $1 with the arguments that follow, in a fresh
# pane of $MENU_COLUMNS x $MENU_ROWS (80x25 unless set), as terminal type
# $MENU_TERM (xterm-256color unless set), with the NAME=VALUE words of
# $MENU_ENV added to its environment. With MENU_RAW=1 every byte velmarix
# writes is kept in $TMP/raw.out. When it ends, the pane shows its status
# and records it, with the terminal modes it left, in $TMP/status.txt and
# $TMP/stty.txt.
start_menu() {
  local folder=$1 quoted_args="" quoted_env="" a
  shift
  for a in "$@"; do quoted_args+=" $(printf '%q' "$a")"; done
  # shellcheck disable=SC2206 # the words are meant to split
  local environment=(TERM="${MENU_TERM:-xterm-256color}" ${MENU_ENV:-})
  for a in "${environment[@]}"; do quoted_env+=" $(printf '%q' "$a")"; done
  tmx kill-server 2>/dev/null
  rm -f "$TMP/status.txt" "$TMP/stty.txt" "$TMP/raw.out"
  {
    # The raw output is piped from the pane once it is up; velmarix waits for
    # the line that says the pipe is ready.
    [ "${MENU_RAW:-0}" = 1 ] && echo "read -r _"
    cat <<PANE
cd $(printf '%q' "$folder")
env$quoted_env $(printf '%q' "$VX")$quoted_args
status=\$?
stty -a >"$TMP/stty.txt"
echo \$status >"$TMP/status.txt"
echo "velmarix ended with status \$status"
exec sleep 600
PANE
  } >"$TMP/menu_pane.sh"
  tmx new-session -d -x "${MENU_COLUMNS:-80}" -y "${MENU_ROWS:-25}" "bash $TMP/menu_pane.sh"
  if [ "${MENU_RAW:-0}" = 1 ]; then
    tmx pipe-pane -o "cat >>$(printf '%q' "$TMP/raw.out")"
    keys Enter
  fi
}

# Waits for velmarix to end and checks that it ended with status 0 and left
# the terminal as it found it: cooked mode, echo, a visible cursor, no
# alternate screen (and the menu gone with it), no mouse reports.
wait_for_clean_exit() {
  wait_until 10 test -s "$TMP/status.txt" || fail "velmarix did not end"
  [ "$(cat "$TMP/status.txt")" = 0 ] || fail "velmarix ended with status $(cat "$TMP/status.txt")"
  wait_for "velmarix ended with status 0"
  grep -qE '(^| )icanon( |$)' "$TMP/stty.txt" || fail "canonical input not restored"
  grep -qE '(^| )echo( |$)' "$TMP/stty.txt" || fail "echo not restored"
  [ "$(tmx display -p '#{cursor_flag}')" = 1 ] || fail "the cursor is hidden"
  [ "$(tmx display -p '#{alternate_on}')" = 0 ] || fail "still on the alternate screen"
  [ "$(tmx display -p '#{mouse_any_flag}')" = 0 ] || fail "the mouse is still reported"
  # Without an alternate screen (vt100) the menu's last screen stays.
  if tput -T "${MENU_TERM:-xterm-256color}" rmcup >/dev/null; then
    shows "HOME END ESC ENTER" && fail "the menu is still on the screen"
  fi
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
# The attributes in force at the first character of the text $1 on the
# screen, as words in a fixed order: "bold underline blink reverse", or
# "plain" for none.
attributes_at() {
  colour_screen | TEXT=$1 perl -ne '
    BEGIN { %on = () }
    for my $part (split /(\e\[[0-9;]*m)/) {
      if ($part =~ /^\e\[([0-9;]*)m$/) {
        my @codes = split /;/, ($1 eq "" ? "0" : $1);
        while (@codes) {
          my $c = shift @codes;
          if ($c == 38 || $c == 48) { my $kind = shift @codes; shift @codes; shift @codes if $kind == 2; shift @codes if $kind == 2; next }
          if ($c == 0) { %on = () }
          elsif ($c == 1 || $c == 4 || $c == 5 || $c == 7) { $on{$c} = 1 }
          elsif ($c == 22) { delete $on{1} }
          elsif ($c >= 24 && $c <= 27) { delete $on{$c - 20} }
        }
      } elsif (index($part, $ENV{TEXT}) >= 0) {
        my %name = (1 => "bold", 4 => "underline", 5 => "blink", 7 => "reverse");
        my @words = map { $name{$_} } grep { $on{$_} } (1, 4, 5, 7);
        print @words ? "@words\n" : "plain\n";
        exit;
      }
    }'
}
# Whether the text $1 is drawn in reverse video.
in_reverse() { [[ " $(attributes_at "$1") " == *" reverse "* ]]; }
wait_for_reverse() { wait_until "${2:-10}" in_reverse "$1" || fail "not in reverse video: $1 ($(attributes_at "$1"))"; }

# Mouse reports as xterm sends them in its SGR mode, typed into the pane in
# one go: each argument is BUTTON;X;Y followed by M (press) or m (release),
# X and Y the 1-based column and row of the terminal.
mouse_reports() {
  local report bytes=""
  for report in "$@"; do bytes+=$(printf '\033[<%s' "$report" | od -An -tx1)" "; done
  # shellcheck disable=SC2086 # one hex word per byte
  keys -H $bytes
}
mouse_click() { mouse_reports "0;$1;$2M" "0;$1;$2m"; }
mouse_double_click() { mouse_reports "0;$1;$2M" "0;$1;$2m" "0;$1;$2M" "0;$1;$2m"; }
mouse_wheel_up() { mouse_reports "64;$1;$2M"; }
mouse_wheel_down() { mouse_reports "65;$1;$2M"; }
# Whether the pane's terminal has been asked to report the mouse.
mouse_reported() { [ "$(tmx display -p '#{mouse_standard_flag}#{mouse_sgr_flag}')" = 11 ]; }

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
