// Shows the console grid on the terminal: how an attribute byte is shown,
// the glyph of each code, drawing only the cells that changed, centred on a
// larger terminal, colour pairs, and the message that stands while the
// terminal is too small.

#include <algorithm>
#include <array>
#include <climits>
#include <cwchar>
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

// The terminal's own line-drawing character for a line, corner, tee or
// cross; double and mixed lines take the single line's. Null for any other code.
const cchar_t* line_drawing(unsigned char code) {
  switch (code) {
    case 0xB3:
    case 0xBA:
      return WACS_VLINE;
    case 0xC4:
    case 0xCD:
      return WACS_HLINE;
    case 0xDA:
    case 0xC9:
    case 0xD5:
    case 0xD6:
      return WACS_ULCORNER;
    case 0xBF:
    case 0xBB:
    case 0xB8:
    case 0xB7:
      return WACS_URCORNER;
    case 0xC0:
    case 0xC8:
    case 0xD4:
    case 0xD3:
      return WACS_LLCORNER;
    case 0xD9:
    case 0xBC:
    case 0xBE:
    case 0xBD:
      return WACS_LRCORNER;
    case 0xC3:
    case 0xCC:
    case 0xC6:
    case 0xC7:
      return WACS_LTEE;
    case 0xB4:
    case 0xB9:
    case 0xB5:
    case 0xB6:
      return WACS_RTEE;
    case 0xC2:
    case 0xCB:
    case 0xD1:
    case 0xD2:
      return WACS_TTEE;
    case 0xC1:
    case 0xCA:
    case 0xCF:
    case 0xD0:
      return WACS_BTEE;
    case 0xC5:
    case 0xCE:
    case 0xD8:
    case 0xD7:
      return WACS_PLUS;
    default:
      return nullptr;
  }
}

// Whether the locale has the character and it takes one cell.
bool locale_shows(wchar_t character) {
  if (wcwidth(character) != 1) return false;
  std::mbstate_t state{};
  char bytes[MB_LEN_MAX];
  return std::wcrtomb(bytes, character, &state) != static_cast<std::size_t>(-1);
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
    style.reverse = background != 0;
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

std::array<Glyph, 256> make_glyphs(GlyphSet set) {
  std::array<Glyph, 256> glyphs{};
  for (int code = 0; code < 256; ++code) {
    const auto byte = static_cast<unsigned char>(code);
    const auto own = static_cast<wchar_t>(cp437_to_unicode(byte));
    Glyph& glyph = glyphs[code];
    glyph.character = static_cast<wchar_t>(cp437_ascii(byte));
    if (set == GlyphSet::unicode) {
      if (wcwidth(own) == 1) glyph.character = own;
    } else if (set == GlyphSet::locale) {
      if (const cchar_t* line = line_drawing(byte); line != nullptr) {
        // Curses has chosen the terminal's alternate character, or an
        // ASCII form when the terminal has none.
        std::array<wchar_t, CCHARW_MAX + 1> text{};
        attr_t attributes = A_NORMAL;
        short pair = 0;
        if (getcchar(line, text.data(), &attributes, &pair, nullptr) == OK && text[0] != L'\0') {
          glyph = Glyph{text[0], attributes & A_ALTCHARSET};
        }
      } else if (locale_shows(own)) {
        glyph.character = own;
      }
    }
  }
  return glyphs;
}

void CursesTerminal::place_screen() {
  row_offset_ = std::max(0, (LINES - kScreenRows) / 2);
  column_offset_ = std::max(0, (COLS - kScreenColumns) / 2);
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
    // Blanks in the terminal's own colours around the screen.
    place_screen();
    werase(stdscr);
    clearok(curscr, TRUE);  // the terminal's contents are unknown: start from a clear screen
  }
  // All of the screen, but for the bottom row on a terminal of 24 lines.
  const int rows = std::min(LINES - row_offset_, kScreenRows);
  const int columns = std::min(COLS - column_offset_, kScreenColumns);
  const bool cursor_on = cursor_visible_ && cursor_row_ >= 0 && cursor_row_ < rows &&
                         cursor_column_ >= 0 && cursor_column_ < columns;
  if (!cursor_on) show_cursor(false);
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
  if (cursor_on) wmove(stdscr, row_offset_ + cursor_row_, column_offset_ + cursor_column_);
  wrefresh(stdscr);
  if (cursor_on) show_cursor(true);
}

void CursesTerminal::draw_cell(int row, int column, CellWord word) {
  const CellStyle style = cell_style(static_cast<std::uint8_t>(word >> 8), mono_, colours_);
  const Glyph& glyph = glyphs_[word & 0xFF];
  const std::array<wchar_t, 2> text = {style.blank ? L' ' : glyph.character, L'\0'};
  attr_t attributes = style.blank ? A_NORMAL : glyph.attributes;
  if (style.bold) attributes |= A_BOLD;
  if (style.blink) attributes |= A_BLINK;
  if (style.underline) attributes |= A_UNDERLINE;
  if (style.reverse) attributes |= A_REVERSE;
  const short pair = style.foreground < 0 ? 0 : pair_for(style.foreground, style.background);
  cchar_t cell;
  setcchar(&cell, text.data(), attributes, pair, nullptr);
  // Drawing the terminal's bottom right cell reports an error though it draws.
  mvwadd_wch(stdscr, row_offset_ + row, column_offset_ + column, &cell);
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
    // Wait for the next change of size; keys typed and clicks made
    // meanwhile are dropped (curses would keep the clicks for later).
    for (;;) {
      wint_t ch = 0;
      const int result = read_now(ch);
      if (result == KEY_CODE_YES && ch == KEY_RESIZE) {
        prepare_signal_reset(LINES, mouse_on_);
        break;
      }
      if (result == KEY_CODE_YES && ch == KEY_MOUSE) {
        MEVENT dropped{};
        while (getmouse(&dropped) == OK) {
        }
      }
      if (result == ERR) {
        check_hangup();
        wait_for_input(-1);
      }
    }
  }
  // Keys typed blind while the message stood are dropped.
  flushinp();
  input_.clear();
  shown_valid_ = false;
}

void CursesTerminal::handle_resize() {
  // The bottom line a fatal signal leaves the cursor on has moved.
  prepare_signal_reset(LINES, mouse_on_);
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
