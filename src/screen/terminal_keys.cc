// Turns what the terminal sends into KeyCodes: the key sequences of every
// terminal dialect, curses keys and typed characters, the Esc sequences
// curses does not know, and mouse events.

#include <array>
#include <optional>
#include <vector>

#include "screen/terminal_curses.h"
#include "types/codepage.h"
#include "types/keys.h"

namespace vx::terminal_detail {
namespace {

constexpr KeyCode kPageUp = 0x4900;
constexpr KeyCode kPageDown = 0x5100;

// The sequences terminals send for the keys the menu uses, in the dialects of
// xterm, tmux and screen, rxvt and the Linux console. Terminfo entries list
// only one form of each key, and terminals do not always send the form their
// entry lists (a terminal inside tmux, or a wrong TERM), so all are known.
struct KeySequence {
  const char* bytes;
  int curses_key;
};
constexpr auto kKeySequences = std::to_array<KeySequence>({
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
});

// What a curses mouse event means to the menu; nothing for the buttons and
// releases it has no use for. A press counts as a click when its release
// came too late for curses to join the two.
std::optional<MouseEvent::Kind> mouse_kind(mmask_t state) {
  if ((state & BUTTON1_DOUBLE_CLICKED) != 0) return MouseEvent::Kind::double_click;
  if ((state & (BUTTON1_CLICKED | BUTTON1_PRESSED)) != 0) return MouseEvent::Kind::click;
  if ((state & BUTTON4_PRESSED) != 0) return MouseEvent::Kind::wheel_up;
  if ((state & BUTTON5_PRESSED) != 0) return MouseEvent::Kind::wheel_down;
  return std::nullopt;
}

}  // namespace

void define_key_sequences() {
  for (const KeySequence& sequence : kKeySequences) define_key(sequence.bytes, sequence.curses_key);
}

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
  if (result == OK && ch == 0x1B) {
    take_escape();
  } else {
    queue_input(result, ch);
  }
  return true;
}

// Queues what one read from curses gave: a key curses decoded, a change of
// size, mouse events, or a typed character.
void CursesTerminal::queue_input(int result, wint_t ch) {
  if (result == KEY_CODE_YES) {
    if (ch == KEY_RESIZE) {
      handle_resize();
    } else if (ch == KEY_MOUSE) {
      take_mouse();
    } else {
      input_.push_back({function_key_code(static_cast<int>(ch)), {}});
    }
  } else if (const KeyCode code = character_key_code(ch); code != 0) {
    input_.push_back({code, {}});
  }
}

// The mouse events behind one KEY_MOUSE: curses gathers the events that came
// close together into gestures (a press and its release into a click, two
// clicks into a double click) and hands them out newest first, so they are
// queued in reverse. Positions are made relative to the 80x25 screen; events
// off it are dropped.
void CursesTerminal::take_mouse() {
  std::vector<MEVENT> newest_first;
  MEVENT event{};
  while (getmouse(&event) == OK) newest_first.push_back(event);
  for (auto it = newest_first.rbegin(); it != newest_first.rend(); ++it) {
    const std::optional<MouseEvent::Kind> kind = mouse_kind(it->bstate);
    const int row = it->y - row_offset_;
    const int column = it->x - column_offset_;
    if (!kind || row < 0 || row >= kScreenRows || column < 0 || column >= kScreenColumns) continue;
    input_.push_back({kMouseEvent, MouseEvent{*kind, row, column}});
  }
}

// An Esc that curses did not turn into a key. Curses gives back a lone Esc
// only once it has waited the escape delay for more, or when what followed
// fits no sequence it knows, so the next byte is read without waiting. When
// it opens a sequence curses does not know (a shifted arrow, F12), the
// sequence is taken whole as one unknown key rather than as Esc and loose
// characters.
void CursesTerminal::take_escape() {
  wint_t next = 0;
  const int result = read_now(next);
  if (result == OK && (next == L'[' || next == L'O')) {
    take_sequence(next);
    return;
  }
  input_.push_back({key::kEsc, {}});
  // Esc pressed together with another key (Alt): both count.
  if (result != ERR) queue_input(result, next);
}

// The rest of a sequence after its introducer. Each further byte is waited
// for as long as curses waits within a sequence it knows, so that a sequence
// the terminal sent in pieces still ends here and leaves no characters behind.
void CursesTerminal::take_sequence(wint_t introducer) {
  wtimeout(stdscr, kEscDelayMs);
  keep_curses_quiet();
  wint_t ch = 0;
  int result = wget_wch(stdscr, &ch);
  if (result == OK && introducer == L'[' && ch == L'[') {
    // The Linux console's function keys: a second [ and one letter.
    result = wget_wch(stdscr, &ch);
  } else {
    // Parameter and intermediate bytes, then one final byte.
    while (result == OK && ch >= 0x20 && ch <= 0x3F) result = wget_wch(stdscr, &ch);
  }
  input_.push_back({kUnknownKey, {}});
  // A key curses made of what came next is a key of its own.
  if (result == KEY_CODE_YES) queue_input(result, ch);
}

}  // namespace vx::terminal_detail
