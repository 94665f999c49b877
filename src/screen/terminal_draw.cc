// Shows the console grid on the terminal: how an attribute byte is shown,
// the glyph of each code, drawing only the cells that changed, colour pairs,
// and the message that stands while the terminal is too small.

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "screen/terminal_curses.h"
#include "screen/terminal_signals.h"
#include "types/codepage.h"

namespace vx {
namespace {

// PC colour numbers in curses order: blue and red, cyan and brown swap.
constexpr std::array<short, 8> kPcToCurses = {0, 4, 2, 6, 1, 5, 3, 7};

// What to draw for a character when the terminal's character set lacks its glyph.
wchar_t ascii_stand_in(unsigned char code) {
  if (code == 0xB3 || code == 0xBA) return L'|';
  if (code == 0xC4 || code == 0xCD) return L'-';
  if (code >= 0xB4 && code <= 0xDA) return L'+';
  return L'?';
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

namespace terminal_detail {

std::array<wchar_t, 256> make_glyphs() {
  std::array<wchar_t, 256> glyphs{};
  for (int code = 0; code < 256; ++code) {
    const wchar_t glyph = static_cast<wchar_t>(cp437_to_unicode(static_cast<unsigned char>(code)));
    glyphs[code] = wcwidth(glyph) == 1 ? glyph : ascii_stand_in(static_cast<unsigned char>(code));
  }
  return glyphs;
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
  const std::array<wchar_t, 2> text = {style.blank ? L' ' : glyphs_[word & 0xFF], L'\0'};
  attr_t attributes = A_NORMAL;
  if (style.bold) attributes |= A_BOLD;
  if (style.blink) attributes |= A_BLINK;
  if (style.underline) attributes |= A_UNDERLINE;
  if (style.reverse) attributes |= A_REVERSE;
  const short pair = style.foreground < 0 ? 0 : pair_for(style.foreground, style.background);
  cchar_t cell;
  setcchar(&cell, text.data(), attributes, pair, nullptr);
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
      if (result == KEY_CODE_YES && ch == KEY_RESIZE) {
        prepare_signal_reset(LINES);
        break;
      }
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
  // The bottom line a fatal signal leaves the cursor on has moved.
  prepare_signal_reset(LINES);
  shown_valid_ = false;
  if (too_small()) wait_for_room();
  if (have_view_) {
    draw(true);
  } else {
    werase(stdscr);
    wrefresh(stdscr);
  }
}

}  // namespace terminal_detail
}  // namespace vx
