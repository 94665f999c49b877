// Opens the terminal through ncursesw and gives it back, and waits for what
// the terminal sends. The terminal is given back in its normal state on
// every way out: restore(), the destructor, the exit hook, and fatal signals
// (terminal_signals.cc). Drawing is in terminal_draw.cc, keys in
// terminal_keys.cc.

#include "screen/terminal_backend.h"

#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

#include "screen/terminal_curses.h"
#include "screen/terminal_signals.h"
#include "types/keys.h"

namespace vx {
namespace terminal_detail {
namespace {

// How long after the turn of a second the tick wakes, so that time() has
// surely moved on.
constexpr int kTickMarginMs = 10;

// The open terminal, for the exit hook; there is at most one.
CursesTerminal* g_active = nullptr;

// Mouse events the menu asks curses for. Every button's presses and releases
// are in it although only the left button and the wheel mean anything:
// curses, handed a gesture it has to filter out entirely, goes on to read the
// terminal until more comes, even when asked not to wait.
constexpr mmask_t kMouseMask = BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON1_CLICKED |
                               BUTTON1_DOUBLE_CLICKED | BUTTON2_PRESSED | BUTTON2_RELEASED |
                               BUTTON3_PRESSED | BUTTON3_RELEASED | BUTTON4_PRESSED |
                               BUTTON4_RELEASED | BUTTON5_PRESSED | BUTTON5_RELEASED;
// How far apart a press and its release, or two clicks, may come and still
// make one click or one double click.
constexpr int kClickIntervalMs = 200;

bool variable_set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

bool mouse_wanted() {
  const char* value = std::getenv(kMouseVariable);
  return value == nullptr || std::strcmp(value, "0") != 0;
}

// The user's own locale, whatever its character set: typed characters are
// decoded and glyphs written in it. Only a UTF-8 locale can show every glyph.
GlyphSet adopt_user_locale() {
  std::setlocale(LC_ALL, "");
  if (variable_set(kAsciiVariable)) return GlyphSet::ascii;
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 ? GlyphSet::unicode : GlyphSet::locale;
}

int ms_until_next_second() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int>((1000000000L - now.tv_nsec) / 1000000L) + kTickMarginMs;
}

extern "C" void restore_at_exit() {
  if (g_active != nullptr) g_active->restore();
}

}  // namespace

CursesTerminal::CursesTerminal(SCREEN* screen, GlyphSet glyph_set) : screen_(screen) {
  // A change of size is let in only while waiting for input (see
  // wait_for_input), so that it cannot arrive unseen just before a wait.
  sigset_t resize;
  sigemptyset(&resize);
  sigaddset(&resize, SIGWINCH);
  sigprocmask(SIG_BLOCK, &resize, &original_mask_);
  waiting_mask_ = original_mask_;
  sigdelset(&waiting_mask_, SIGWINCH);
  // raw(), not cbreak(): Ctrl-C, Ctrl-\ and Ctrl-Z are keys like any other,
  // so the menu is left only through its own commands. Signals sent from
  // outside still end it with the terminal restored.
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  set_escdelay(kEscDelayMs);
  define_key_sequences();
  if (has_colors() && start_color() == OK) {
    colours_ = COLORS;
    // The terminal's own colours rather than white on black for curses' idea
    // of a plain cell: the margins around the screen and the cells of a
    // monochrome display are drawn in them.
    use_default_colors();
  }
  glyphs_ = make_glyphs(glyph_set);
  for (std::size_t code = 0; code < glyphs_.size(); ++code) {
    std::mbstate_t state{};
    char bytes[MB_LEN_MAX];
    const std::size_t length = std::wcrtomb(bytes, glyphs_[code].character, &state);
    glyph_bytes_[code] =
        length == static_cast<std::size_t>(-1) ? std::string("?") : std::string(bytes, length);
  }
  load_capabilities();
  place_screen();
  // Only where the terminal reports the mouse; curses switches the
  // reporting off again in endwin(), and the fatal-signal bytes do too.
  if (mouse_wanted() && mousemask(kMouseMask, nullptr) != 0) {
    mouse_on_ = true;
    mouseinterval(kClickIntervalMs);
    prepare_signal_reset(LINES, mouse_on_);
  }
}

void CursesTerminal::restore() {
  if (screen_ == nullptr) return;
  // Curses gives back the rest; it never drew, so the plain attributes
  // and the cursor are the program's to give back.
  pen_to_default();
  show_cursor(true);
  send_frame();
  // No fatal signal may come between the terminal being given back and the
  // old handlers returning.
  const sigset_t fatal = fatal_signal_set();
  sigprocmask(SIG_BLOCK, &fatal, nullptr);
  g_active = nullptr;
  endwin();
  delscreen(screen_);
  screen_ = nullptr;
  release_fatal_signals();
  sigprocmask(SIG_SETMASK, &original_mask_, nullptr);
}

// What curses has ready (a character, a key, a change of size), without waiting.
int CursesTerminal::read_now(wint_t& ch) {
  wtimeout(stdscr, 0);
  keep_curses_quiet();
  return wget_wch(stdscr, &ch);
}

// Sleeps until input arrives, the size changes or timeout_ms (-1: no limit)
// have passed. Curses' own blocking read could miss a change of size that
// comes between its check and its wait; here the signal is unblocked only
// inside ppoll, atomically, and read_now looks at it straight after.
void CursesTerminal::wait_for_input(int timeout_ms) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  timespec limit{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
  ppoll(&input, 1, timeout_ms < 0 ? nullptr : &limit, &waiting_mask_);
}

void CursesTerminal::check_hangup() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, 0) > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    terminal_gone();
  }
}

// The terminal has hung up: nothing can be shown or typed any more. End the
// way the hang-up signal would have ended the program.
void CursesTerminal::terminal_gone() {
  restore();
  signal(SIGHUP, SIG_DFL);
  raise(SIGHUP);
  _exit(128 + SIGHUP);
}

bool CursesTerminal::key_waiting() {
  if (screen_ == nullptr) return false;
  while (input_.empty()) {
    if (!fetch(0)) return false;
  }
  return true;
}

KeyCode CursesTerminal::read_key() {
  if (screen_ == nullptr) return key::kEsc;
  while (input_.empty()) fetch(-1);
  const Input input = input_.front();
  input_.pop_front();
  if (input.key == kMouseEvent) last_mouse_ = input.mouse;
  return input.key;
}

void CursesTerminal::wait_key_or_tick() {
  if (screen_ == nullptr) {
    const int ms = ms_until_next_second();
    const timespec pause{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
    return;
  }
  if (input_.empty()) fetch(ms_until_next_second());
}

}  // namespace terminal_detail

std::unique_ptr<TerminalBackend> TerminalBackend::open(std::string& error) {
  using namespace terminal_detail;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal";
    return nullptr;
  }
  if (g_active != nullptr) {
    error = "the terminal is already in use";
    return nullptr;
  }
  const GlyphSet glyph_set = adopt_user_locale();

  // Before curses starts, so that curses keeps its own handlers out of the
  // way. Curses sets the modes of the terminal it writes to, so those are
  // the modes saved.
  catch_fatal_signals(STDOUT_FILENO);
  const char* term = std::getenv("TERM");
  const std::string term_name = term != nullptr && *term != '\0' ? term : "(unset)";
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    release_fatal_signals();
    error = "cannot use the terminal type \"" + term_name + "\" (TERM)";
    return nullptr;
  }
  prepare_signal_reset(LINES, false);
  const char* cursor_address = tigetstr("cup");
  if (cursor_address == nullptr || cursor_address == reinterpret_cast<char*>(-1)) {
    endwin();
    delscreen(screen);
    release_fatal_signals();
    error = "the terminal type \"" + term_name + "\" cannot place the cursor";
    return nullptr;
  }

  auto terminal = std::make_unique<CursesTerminal>(screen, glyph_set);
  g_active = terminal.get();
  static bool exit_hook = false;
  if (!exit_hook) {
    std::atexit(restore_at_exit);
    exit_hook = true;
  }
  return terminal;
}

}  // namespace vx
