// Shows the console grid on a terminal through ncursesw and turns what the
// terminal sends into KeyCodes. Only changed cells are drawn; the terminal is
// given back in its normal state on every way out, fatal signals included.

// Wide-character curses, and no macros that would collide with the standard
// library (erase, clear, move, ...).
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1

#include "screen/terminal_backend.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <deque>
#include <sstream>
#include <vector>

#include "screen/codepage.h"
#include "types/keys.h"

namespace vx {
namespace {

// PC colour numbers in curses order: blue and red, cyan and brown swap.
constexpr short kPcToCurses[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int kMinColumns = 80;
constexpr int kMinRows = 24;
// Long enough for a terminal's key sequence to arrive whole, short enough
// that a lone Esc answers at once.
constexpr int kEscDelayMs = 25;
// How long after the turn of a second the tick wakes, so that time() has
// surely moved on.
constexpr int kTickMarginMs = 10;

constexpr KeyCode kPageUp = 0x4900;
constexpr KeyCode kPageDown = 0x5100;

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kFatalSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];

// The sequences terminals send for the keys the menu uses, in the dialects of
// xterm, tmux and screen, rxvt and the Linux console. Terminfo entries list
// only one form of each key, and terminals do not always send the form their
// entry lists (a terminal inside tmux, or a wrong TERM), so all are known.
struct KeySequence {
  const char* bytes;
  int curses_key;
};
const KeySequence kKeySequences[] = {
    {"\033[H", KEY_HOME},   {"\033OH", KEY_HOME},   {"\033[1~", KEY_HOME},  {"\033[7~", KEY_HOME},
    {"\033[F", KEY_END},    {"\033OF", KEY_END},    {"\033[4~", KEY_END},   {"\033[8~", KEY_END},
    {"\033[A", KEY_UP},     {"\033OA", KEY_UP},     {"\033[B", KEY_DOWN},   {"\033OB", KEY_DOWN},
    {"\033[C", KEY_RIGHT},  {"\033OC", KEY_RIGHT},  {"\033[D", KEY_LEFT},   {"\033OD", KEY_LEFT},
    {"\033[2~", KEY_IC},    {"\033[3~", KEY_DC},    {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE},
    {"\033OP", KEY_F(1)},   {"\033OQ", KEY_F(2)},   {"\033OR", KEY_F(3)},   {"\033OS", KEY_F(4)},
    {"\033[11~", KEY_F(1)}, {"\033[12~", KEY_F(2)}, {"\033[13~", KEY_F(3)}, {"\033[14~", KEY_F(4)},
    {"\033[15~", KEY_F(5)}, {"\033[[A", KEY_F(1)},  {"\033[[B", KEY_F(2)},  {"\033[[C", KEY_F(3)},
    {"\033[[D", KEY_F(4)},  {"\033[[E", KEY_F(5)},  {"\033[17~", KEY_F(6)}, {"\033[18~", KEY_F(7)},
    {"\033[19~", KEY_F(8)}, {"\033[20~", KEY_F(9)},
};

// The KeyCode of a curses function key.
KeyCode function_key_code(int key) {
  switch (key) {
    case KEY_BACKSPACE:
      return key::kBackspace;
    case KEY_ENTER:
      return key::kEnter;
    case KEY_HOME:
    case KEY_A1:    // keypad 7
    case KEY_FIND:  // the key in Home's place on VT220-style keyboards
      return key::kHome;
    case KEY_END:
    case KEY_C1:      // keypad 1
    case KEY_SELECT:  // the key in End's place on VT220-style keyboards
      return key::kEnd;
    case KEY_UP:
      return key::kUp;
    case KEY_DOWN:
      return key::kDown;
    case KEY_LEFT:
      return key::kLeft;
    case KEY_RIGHT:
      return key::kRight;
    case KEY_IC:
      return key::kInsert;
    case KEY_DC:
      return key::kDelete;
    case KEY_PPAGE:
    case KEY_A3:
      return kPageUp;
    case KEY_NPAGE:
    case KEY_C3:
      return kPageDown;
    default:
      break;
  }
  if (key >= KEY_F(1) && key <= KEY_F(9)) {
    return static_cast<KeyCode>(key::kF1 + (key - KEY_F(1)) * 0x100);
  }
  return kUnknownKey;
}

// The KeyCode of a typed character, or 0 when it has none and is dropped.
KeyCode character_key_code(wint_t ch) {
  switch (ch) {
    case L'\n':
    case L'\r':
      return key::kEnter;
    case 0x7F:
    case 0x08:
      return key::kBackspace;
    default:
      break;
  }
  if (ch >= 1 && ch < 0x80) return static_cast<KeyCode>(ch);
  // Other characters by their code page 437 code. Glyphs of the control range
  // (an arrow typed as text) are not taken: their codes are keys like Esc.
  const int code = unicode_to_cp437(static_cast<char32_t>(ch));
  return code >= 0x80 ? static_cast<KeyCode>(code) : 0;
}

// What to draw for a character when the terminal's character set lacks its glyph.
wchar_t ascii_stand_in(unsigned char code) {
  if (code == 0xB3 || code == 0xBA) return L'|';
  if (code == 0xC4 || code == 0xCD) return L'-';
  if (code >= 0xB4 && code <= 0xDA) return L'+';
  return L'?';
}

// Wide characters need a UTF-8 locale; the user's own if it is one.
void choose_locale() {
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "C.utf8");
  }
}

int ms_until_next_second() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int>((1000000000L - now.tv_nsec) / 1000000L) + kTickMarginMs;
}

// Splits a message into lines of at most width characters, at blanks.
std::vector<std::string> wrap_words(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::istringstream words(text);
  std::string word;
  std::string line;
  while (words >> word) {
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

class CursesTerminal;
CursesTerminal* volatile g_active = nullptr;

class CursesTerminal final : public TerminalBackend {
 public:
  CursesTerminal(SCREEN* screen, const struct sigaction (&old_actions)[kFatalSignalCount],
                 const bool (&installed)[kFatalSignalCount]);
  ~CursesTerminal() override { restore(); }

  void present(const ConsoleView& view) override;
  bool key_waiting() override;
  KeyCode read_key() override;
  void wait_key_or_tick() override;
  std::int64_t now() override { return static_cast<std::int64_t>(std::time(nullptr)); }
  void bell() override {
    if (screen_ != nullptr) beep();
  }
  void restore() override;
  std::uint64_t cells_drawn() const override { return cells_drawn_; }

  // The part of restore() that is fit for a signal handler: the terminal
  // modes only, nothing freed.
  void restore_for_signal() {
    if (screen_ != nullptr) endwin();
  }

 private:
  bool fetch(int timeout_ms);
  int read_now(wint_t& ch);
  void wait_for_input(int timeout_ms);
  void take_escape();
  void skip_sequence(wint_t introducer);
  void handle_resize();
  bool too_small() const { return LINES < kMinRows || COLS < kMinColumns; }
  void wait_for_room();
  void draw(bool everything);
  void draw_cell(int row, int column, CellWord word);
  short pair_for(short foreground, short background);
  void show_cursor(bool visible);
  void check_hangup();
  [[noreturn]] void terminal_gone();

  SCREEN* screen_;
  int colours_ = 0;
  std::array<wchar_t, 256> glyphs_{};

  // The grid as last presented, and as it stands on the terminal.
  Grid wanted_{};
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  bool cursor_visible_ = false;
  bool mono_ = false;
  bool have_view_ = false;
  Grid shown_{};
  bool shown_valid_ = false;
  bool shown_mono_ = false;
  int cursor_state_ = -1;

  std::deque<KeyCode> keys_;
  std::array<std::array<short, 8>, 16> pairs_{};
  short next_pair_ = 1;
  std::uint64_t cells_drawn_ = 0;

  struct sigaction old_actions_[kFatalSignalCount];
  bool installed_[kFatalSignalCount];
  sigset_t original_mask_;
  sigset_t waiting_mask_;
};

extern "C" void restore_and_die(int signal_number) {
  CursesTerminal* terminal = g_active;
  if (terminal != nullptr) terminal->restore_for_signal();
  // Die of the same signal, as if there had been no handler.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal_number);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal_number);
}

extern "C" void restore_at_exit() {
  CursesTerminal* terminal = g_active;
  if (terminal != nullptr) terminal->restore();
}

sigset_t fatal_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : kFatalSignals) sigaddset(&set, signal_number);
  return set;
}

CursesTerminal::CursesTerminal(SCREEN* screen,
                               const struct sigaction (&old_actions)[kFatalSignalCount],
                               const bool (&installed)[kFatalSignalCount])
    : screen_(screen) {
  for (int i = 0; i < kFatalSignalCount; ++i) {
    old_actions_[i] = old_actions[i];
    installed_[i] = installed[i];
  }
  // A change of size is let in only while waiting for input (see
  // wait_for_input), so that it cannot arrive unseen just before a wait.
  sigset_t resize;
  sigemptyset(&resize);
  sigaddset(&resize, SIGWINCH);
  sigprocmask(SIG_BLOCK, &resize, &original_mask_);
  waiting_mask_ = original_mask_;
  sigdelset(&waiting_mask_, SIGWINCH);
  cbreak();  // not raw(): Ctrl-C and Ctrl-\ keep raising their signals
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  set_escdelay(kEscDelayMs);
  for (const KeySequence& sequence : kKeySequences) define_key(sequence.bytes, sequence.curses_key);
  if (has_colors() && start_color() == OK) colours_ = COLORS;
  for (int code = 0; code < 256; ++code) {
    const wchar_t glyph = static_cast<wchar_t>(cp437_to_unicode(static_cast<unsigned char>(code)));
    glyphs_[code] = wcwidth(glyph) == 1 ? glyph : ascii_stand_in(static_cast<unsigned char>(code));
  }
}

void CursesTerminal::restore() {
  if (screen_ == nullptr) return;
  // No fatal signal may come between the terminal being given back and the
  // old handlers returning.
  const sigset_t fatal = fatal_signal_set();
  sigprocmask(SIG_BLOCK, &fatal, nullptr);
  g_active = nullptr;
  endwin();
  delscreen(screen_);
  screen_ = nullptr;
  for (int i = 0; i < kFatalSignalCount; ++i) {
    if (installed_[i]) sigaction(kFatalSignals[i], &old_actions_[i], nullptr);
  }
  sigprocmask(SIG_SETMASK, &original_mask_, nullptr);
}

void CursesTerminal::present(const ConsoleView& view) {
  if (screen_ == nullptr) return;
  wanted_ = view.cells;
  cursor_row_ = view.cursor_row;
  cursor_column_ = view.cursor_column;
  cursor_visible_ = view.cursor_visible;
  mono_ = view.mono;
  have_view_ = true;
  if (too_small()) wait_for_room();
  draw(!shown_valid_ || shown_mono_ != mono_);
}

void CursesTerminal::draw(bool everything) {
  if (everything) {
    werase(stdscr);
    clearok(curscr, TRUE);  // the terminal's contents are unknown: start from a clear screen
  }
  const bool cursor_on = cursor_visible_ && cursor_row_ >= 0 && cursor_row_ < kScreenRows &&
                         cursor_row_ < LINES && cursor_column_ >= 0 &&
                         cursor_column_ < kScreenColumns && cursor_column_ < COLS;
  if (!cursor_on) show_cursor(false);
  const int rows = LINES < kScreenRows ? LINES : kScreenRows;
  const int columns = COLS < kScreenColumns ? COLS : kScreenColumns;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const int index = row * kScreenColumns + column;
      if (everything || wanted_[index] != shown_[index]) {
        draw_cell(row, column, wanted_[index]);
        shown_[index] = wanted_[index];
      }
    }
  }
  shown_valid_ = true;
  shown_mono_ = mono_;
  leaveok(stdscr, cursor_on ? FALSE : TRUE);
  if (cursor_on) wmove(stdscr, cursor_row_, cursor_column_);
  wrefresh(stdscr);
  if (cursor_on) show_cursor(true);
}

void CursesTerminal::draw_cell(int row, int column, CellWord word) {
  const CellStyle style = cell_style(static_cast<std::uint8_t>(word >> 8), mono_, colours_);
  const wchar_t text[2] = {style.blank ? L' ' : glyphs_[word & 0xFF], L'\0'};
  attr_t attributes = A_NORMAL;
  if (style.bold) attributes |= A_BOLD;
  if (style.blink) attributes |= A_BLINK;
  if (style.underline) attributes |= A_UNDERLINE;
  if (style.reverse) attributes |= A_REVERSE;
  const short pair = style.foreground < 0 ? 0 : pair_for(style.foreground, style.background);
  cchar_t cell;
  setcchar(&cell, text, attributes, pair, nullptr);
  // Drawing the terminal's bottom right cell reports an error though it draws.
  mvwadd_wch(stdscr, row, column, &cell);
  ++cells_drawn_;
}

short CursesTerminal::pair_for(short foreground, short background) {
  short& pair = pairs_[foreground & 15][background & 7];
  if (pair == 0 && next_pair_ < COLOR_PAIRS &&
      init_pair(next_pair_, foreground, background) == OK) {
    pair = next_pair_++;
  }
  // Out of pairs: the terminal's default colours.
  return pair;
}

void CursesTerminal::show_cursor(bool visible) {
  const int state = visible ? 1 : 0;
  if (cursor_state_ == state) return;
  curs_set(state);
  cursor_state_ = state;
}

void CursesTerminal::wait_for_room() {
  show_cursor(false);
  while (too_small()) {
    std::ostringstream message;
    message << "velmarix needs a terminal of at least " << kMinColumns << "x" << kMinRows
            << "; this one is " << COLS << "x" << LINES << ". Please enlarge it.";
    werase(stdscr);
    const std::vector<std::string> lines = wrap_words(message.str(), COLS);
    for (int row = 0; row < static_cast<int>(lines.size()) && row < LINES; ++row) {
      mvwaddnstr(stdscr, row, 0, lines[row].c_str(), COLS);
    }
    leaveok(stdscr, TRUE);
    wrefresh(stdscr);
    // Wait for the next change of size; keys typed meanwhile are dropped.
    for (;;) {
      wint_t ch = 0;
      const int result = read_now(ch);
      if (result == KEY_CODE_YES && ch == KEY_RESIZE) break;
      if (result == ERR) {
        check_hangup();
        wait_for_input(-1);
      }
    }
  }
  // Keys typed blind while the message stood are dropped.
  flushinp();
  keys_.clear();
  shown_valid_ = false;
}

void CursesTerminal::handle_resize() {
  shown_valid_ = false;
  if (too_small()) wait_for_room();
  if (have_view_) {
    draw(true);
  } else {
    werase(stdscr);
    wrefresh(stdscr);
  }
}

// Reads what the terminal sends within timeout_ms (-1: however long it takes)
// into the key queue. False when nothing came (the time ran out, or another
// signal ended the wait).
bool CursesTerminal::fetch(int timeout_ms) {
  wint_t ch = 0;
  int result = read_now(ch);
  if (result == ERR && timeout_ms != 0) {
    wait_for_input(timeout_ms);
    result = read_now(ch);
  }
  if (result == ERR) {
    check_hangup();
    return false;
  }
  if (result == KEY_CODE_YES) {
    if (ch == KEY_RESIZE) {
      handle_resize();
    } else {
      keys_.push_back(function_key_code(static_cast<int>(ch)));
    }
  } else if (ch == 0x1B) {
    take_escape();
  } else if (const KeyCode code = character_key_code(ch); code != 0) {
    keys_.push_back(code);
  }
  return true;
}

// An Esc that curses did not turn into a key. When more follows at once it
// is the start of a sequence curses does not know (a shifted arrow, F12),
// taken whole as one unknown key rather than as Esc and loose characters.
void CursesTerminal::take_escape() {
  wtimeout(stdscr, 0);
  wint_t next = 0;
  const int result = wget_wch(stdscr, &next);
  if (result == OK && (next == L'[' || next == L'O')) {
    skip_sequence(next);
    keys_.push_back(kUnknownKey);
    return;
  }
  keys_.push_back(key::kEsc);
  if (result == ERR) return;
  // Esc pressed together with another key (Alt): both count.
  if (result == KEY_CODE_YES) {
    if (next == KEY_RESIZE) {
      handle_resize();
    } else {
      keys_.push_back(function_key_code(static_cast<int>(next)));
    }
  } else if (next == 0x1B) {
    keys_.push_back(key::kEsc);
  } else if (const KeyCode code = character_key_code(next); code != 0) {
    keys_.push_back(code);
  }
}

void CursesTerminal::skip_sequence(wint_t introducer) {
  // Parameter and intermediate bytes, then one final byte. The Linux
  // console's function keys put a second [ before their final letter.
  wtimeout(stdscr, 0);
  wint_t ch = 0;
  bool first = true;
  while (wget_wch(stdscr, &ch) == OK) {
    if (first && introducer == L'[' && ch == L'[') {
      wget_wch(stdscr, &ch);
      return;
    }
    first = false;
    if (ch < 0x20 || ch > 0x3F) return;
  }
}

// What curses has ready (a character, a key, a change of size), without waiting.
int CursesTerminal::read_now(wint_t& ch) {
  wtimeout(stdscr, 0);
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
  while (keys_.empty()) {
    if (!fetch(0)) return false;
  }
  return true;
}

KeyCode CursesTerminal::read_key() {
  if (screen_ == nullptr) return key::kEsc;
  while (keys_.empty()) fetch(-1);
  const KeyCode code = keys_.front();
  keys_.pop_front();
  return code;
}

void CursesTerminal::wait_key_or_tick() {
  if (screen_ == nullptr) {
    const int ms = ms_until_next_second();
    const timespec pause{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
    return;
  }
  if (keys_.empty()) fetch(ms_until_next_second());
}

}  // namespace

CellStyle cell_style(std::uint8_t attribute, bool mono, int colours) {
  CellStyle style;
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  style.blink = (attribute & 0x80) != 0;
  if (mono || colours < 8) {
    style.bold = (foreground & 0x08) != 0;
    style.underline = (foreground & 0x07) == 1;
    style.reverse = background == 7;
  } else {
    style.background = kPcToCurses[background];
    style.foreground = kPcToCurses[foreground & 0x07];
    if (colours >= 16) {
      style.foreground = static_cast<short>(style.foreground + (foreground & 0x08));
    } else {
      style.bold = (foreground & 0x08) != 0;
    }
  }
  if (foreground == background) {
    style.blank = true;
    style.bold = false;
    style.blink = false;
    style.underline = false;
  }
  return style;
}

std::unique_ptr<TerminalBackend> TerminalBackend::open(std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal";
    return nullptr;
  }
  if (g_active != nullptr) {
    error = "the terminal is already in use";
    return nullptr;
  }
  choose_locale();

  // Handlers go in before curses starts, so that curses keeps its own out of
  // the way. A signal ignored by whoever started the program stays ignored.
  struct sigaction old_actions[kFatalSignalCount];
  bool installed[kFatalSignalCount];
  struct sigaction action {};
  action.sa_handler = restore_and_die;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kFatalSignalCount; ++i) {
    sigaction(kFatalSignals[i], nullptr, &old_actions[i]);
    installed[i] = old_actions[i].sa_handler != SIG_IGN;
    if (installed[i]) sigaction(kFatalSignals[i], &action, nullptr);
  }
  auto give_back_signals = [&] {
    for (int i = 0; i < kFatalSignalCount; ++i) {
      if (installed[i]) sigaction(kFatalSignals[i], &old_actions[i], nullptr);
    }
  };

  const char* term = std::getenv("TERM");
  const std::string term_name = term != nullptr && *term != '\0' ? term : "(unset)";
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    give_back_signals();
    error = "cannot use the terminal type \"" + term_name + "\" (TERM)";
    return nullptr;
  }
  const char* cursor_address = tigetstr("cup");
  if (cursor_address == nullptr || cursor_address == reinterpret_cast<char*>(-1)) {
    endwin();
    delscreen(screen);
    give_back_signals();
    error = "the terminal type \"" + term_name + "\" cannot place the cursor";
    return nullptr;
  }

  auto terminal = std::make_unique<CursesTerminal>(screen, old_actions, installed);
  g_active = terminal.get();
  static bool exit_hook = false;
  if (!exit_hook) {
    std::atexit(restore_at_exit);
    exit_hook = true;
  }
  return terminal;
}

}  // namespace vx
