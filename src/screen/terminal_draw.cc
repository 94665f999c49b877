// Shows the console grid on the terminal: how an attribute byte is shown,
// the glyph of each code, drawing only the cells that changed, centred on a
// larger terminal, and the message that stands while the terminal is too
// small. Curses draws none of it: each frame is made here from the
// terminal's terminfo strings and written in one call, so that the terminal
// never shows half a frame and a frame costs one system call.

#include <algorithm>
#include <array>
#include <climits>
#include <cwchar>
#include <sstream>
#include <string>
#include <vector>

#include "screen/terminal_curses.h"
#include "screen/terminal_signals.h"
#include "store/write_all.h"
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

namespace {

// A string capability of the current terminal without its padding; empty
// when the terminal has none.
std::string string_capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return without_padding(value);
}

bool flag_capability(const char* name) {
  return tigetflag(name) > 0;
}

// Runs of the same cell at least this long are sent as the cell and a
// repeat count, or erased when blank, where the terminal can and that is
// shorter.
constexpr int kShortestRepeat = 3;

// A colour of the pen that the terminal may or may not have.
constexpr short kUnknownColour = -2;

}  // namespace

void CursesTerminal::load_capabilities() {
  caps_.clear = string_capability("clear");
  caps_.cursor_address = string_capability("cup");
  if (colours_ > 0) {
    caps_.set_foreground = string_capability("setaf");
    caps_.set_background = string_capability("setab");
    caps_.original_pair = string_capability("op");
  }
  caps_.attributes_off = string_capability("sgr0");
  caps_.bold = string_capability("bold");
  caps_.blink = string_capability("blink");
  caps_.underline = string_capability("smul");
  caps_.reverse = string_capability("rev");
  caps_.line_drawing_on = string_capability("smacs");
  caps_.line_drawing_off = string_capability("rmacs");
  caps_.cursor_hidden = string_capability("civis");
  caps_.cursor_normal = string_capability("cnorm");
  caps_.repeat = string_capability("rep");
  // Erasing fills with the colour set only where the terminal says so.
  if (flag_capability("bce")) {
    caps_.erase_characters = string_capability("ech");
    caps_.clear_to_end = string_capability("el");
  }
  caps_.off_ends_line_drawing =
      !caps_.line_drawing_off.empty() &&
      caps_.attributes_off.find(caps_.line_drawing_off) != std::string::npos;
  // A plain ANSI reset (SGR 0) gives back the colours too.
  const std::string& off = caps_.attributes_off;
  caps_.off_ends_colours = off.find("\033[m") != std::string::npos ||
                           off.find("\033[0m") != std::string::npos ||
                           off.find("\033[0;") != std::string::npos;
  caps_.bottom_right_scrolls = flag_capability("am") && !flag_capability("xenl");
  caps_.newline_after_edge = !flag_capability("am") || flag_capability("xenl");
}

void CursesTerminal::put_template(const std::string& form, int first, int second) {
  if (form.empty()) return;
  const char* text = tiparm(form.c_str(), first, second);
  if (text != nullptr) frame_ += without_padding(text);
}

void CursesTerminal::move_to(int row, int column) {
  if (row == at_row_ && column == at_column_) return;
  if (column == 0 && at_row_ >= 0 && (row == at_row_ || row == at_row_ + 1)) {
    // The start of this line or the next: shorter than an address.
    frame_ += row == at_row_ ? "\r" : "\r\n";
  } else {
    put_template(caps_.cursor_address, row, column);
  }
  at_row_ = row;
  at_column_ = column;
}

void CursesTerminal::set_pen(const Pen& pen) {
  if (pen == pen_) return;
  const bool attribute_off = (pen_.bold && !pen.bold) || (pen_.blink && !pen.blink) ||
                             (pen_.underline && !pen.underline) || (pen_.reverse && !pen.reverse);
  const bool colour_to_default = (pen.foreground == -1 && pen_.foreground != -1) ||
                                 (pen.background == -1 && pen_.background != -1);
  if (attribute_off || (colour_to_default && caps_.original_pair.empty())) {
    // Only all attributes can go off together.
    if (pen_.line_drawing && !caps_.off_ends_line_drawing) frame_ += caps_.line_drawing_off;
    frame_ += caps_.attributes_off;
    pen_ = Pen{};
    // Not every terminal gives back its own colours with the attributes.
    if (!caps_.off_ends_colours) {
      pen_.foreground = kUnknownColour;
      pen_.background = kUnknownColour;
    }
  }
  if (pen.line_drawing != pen_.line_drawing) {
    frame_ += pen.line_drawing ? caps_.line_drawing_on : caps_.line_drawing_off;
  }
  if (pen.bold && !pen_.bold) frame_ += caps_.bold;
  if (pen.blink && !pen_.blink) frame_ += caps_.blink;
  if (pen.underline && !pen_.underline) frame_ += caps_.underline;
  if (pen.reverse && !pen_.reverse) frame_ += caps_.reverse;
  short foreground = pen_.foreground;
  short background = pen_.background;
  if ((pen.foreground == -1 && foreground != -1) || (pen.background == -1 && background != -1)) {
    // Only both together go back to the terminal's own colours.
    frame_ += caps_.original_pair;
    foreground = -1;
    background = -1;
  }
  // Only the colour that changes is sent.
  if (pen.foreground != foreground) put_template(caps_.set_foreground, pen.foreground);
  if (pen.background != background) put_template(caps_.set_background, pen.background);
  pen_ = pen;
}

void CursesTerminal::pen_to_default() {
  set_pen(Pen{});
}

// Blanks in the terminal's own colours, and the cursor at the top left.
void CursesTerminal::clear_terminal() {
  pen_to_default();
  frame_ += caps_.clear;
  at_row_ = 0;
  at_column_ = 0;
}

void CursesTerminal::send_frame() {
  if (frame_.empty()) return;
  write_all(STDOUT_FILENO, frame_.data(), frame_.size());
  frame_.clear();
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
  if (everything) place_screen();
  // All of the screen, but for the bottom row on a terminal of 24 lines.
  const int rows = std::min(LINES - row_offset_, kScreenRows);
  const int columns = std::min(COLS - column_offset_, kScreenColumns);
  const bool cursor_on = cursor_visible_ && cursor_row_ >= 0 && cursor_row_ < rows &&
                         cursor_column_ >= 0 && cursor_column_ < columns;
  if (!cursor_on) show_cursor(false);
  if (everything) clear_terminal();
  for (int row = 0; row < rows; ++row) {
    int column = 0;
    while (column < columns) {
      const int index = row * kScreenColumns + column;
      if (!everything && wanted_[index] == shown_[index]) {
        ++column;
        continue;
      }
      // The changed cells that follow, up to the first unchanged one.
      int end = column + 1;
      while (end < columns && (everything || wanted_[row * kScreenColumns + end] !=
                                                 shown_[row * kScreenColumns + end])) {
        ++end;
      }
      while (column < end) column = draw_run(row, column, end);
    }
  }
  shown_valid_ = true;
  shown_mono_ = mono_;
  if (cursor_on) {
    move_to(row_offset_ + cursor_row_, column_offset_ + cursor_column_);
    show_cursor(true);
  }
  send_frame();
}

// Draws the cell at column and the same cells after it, before end; returns
// the column after them.
int CursesTerminal::draw_run(int row, int column, int end) {
  const int base = row * kScreenColumns;
  const CellWord word = wanted_[base + column];
  int last = column + 1;
  while (last < end && wanted_[base + last] == word) ++last;
  const int terminal_row = row_offset_ + row;
  // Writing the bottom right cell would scroll the screen here: it is left.
  if (caps_.bottom_right_scrolls && terminal_row == LINES - 1 && column_offset_ + last >= COLS) {
    --last;
    if (last == column) {
      shown_[base + column] = word;
      ++cells_drawn_;
      return column + 1;
    }
  }
  const int count = last - column;
  const Pen pen = pen_for(word);
  const bool blank = cell_style(static_cast<std::uint8_t>(word >> 8), mono_, colours_).blank;
  const std::string& glyph = glyph_bytes_[blank ? ' ' : word & 0xFF];
  for (int i = column; i < last; ++i) shown_[base + i] = word;
  cells_drawn_ += static_cast<std::uint64_t>(count);
  if (glyph == " " && !pen.reverse && !pen.underline && erase_blanks(terminal_row, column, last)) {
    return last;
  }
  move_to(terminal_row, column_offset_ + column);
  set_pen(pen);
  frame_ += glyph;
  if (count > 1) {
    std::string repeat;
    // Only a character of one byte that stands for itself: a terminal may
    // repeat nothing else (tmux repeats no UTF-8 character, nor does curses).
    const bool one_byte =
        glyph.size() == 1 && static_cast<unsigned char>(glyph[0]) < 0x80 && !pen.line_drawing;
    if (one_byte && count >= kShortestRepeat && !caps_.repeat.empty()) {
      // The capability sends one character itself, then the count of the
      // rest; the character is sent apart, in the bytes of the locale.
      const char* text = tiparm(caps_.repeat.c_str(), 'x', count);
      if (text != nullptr && text[0] == 'x') repeat = without_padding(text + 1);
    }
    const std::size_t plain = glyph.size() * static_cast<std::size_t>(count - 1);
    if (!repeat.empty() && repeat.size() < plain) {
      frame_ += repeat;
    } else {
      for (int i = 1; i < count; ++i) frame_ += glyph;
    }
  }
  at_column_ = column_offset_ + last;
  // In the last column the cursor stays or wraps, by the terminal.
  if (at_column_ >= COLS) {
    at_column_ = -1;
    if (!caps_.newline_after_edge) at_row_ = -1;
  }
  return last;
}

// Erases the blank cells from column to last of a row where the terminal
// erases in the background colour set and that is shorter than writing
// them: to the end of the line when the run reaches the terminal's edge
// (as curses does, which leaves cells a terminal counts as empty), else a
// count of characters. The cursor stays where it is. False when the cells
// are left to be written.
bool CursesTerminal::erase_blanks(int terminal_row, int column, int last) {
  const int count = last - column;
  std::string erase;
  if (!caps_.clear_to_end.empty() && column_offset_ + last >= COLS) {
    erase = caps_.clear_to_end;
  } else if (!caps_.erase_characters.empty() && count >= kShortestRepeat) {
    const char* text = tiparm(caps_.erase_characters.c_str(), count);
    if (text != nullptr) erase = without_padding(text);
    if (erase.size() >= static_cast<std::size_t>(count)) erase.clear();
  }
  if (erase.empty()) return false;
  move_to(terminal_row, column_offset_ + column);
  // Only the background shows in an erased cell: the rest of the pen
  // stays, unless it would show too.
  const CellWord word = wanted_[(terminal_row - row_offset_) * kScreenColumns + column];
  Pen pen = pen_;
  pen.background = pen_for(word).background;
  if (pen_.reverse || pen_.underline) pen = pen_for(word);
  set_pen(pen);
  frame_ += erase;
  return true;
}

Pen CursesTerminal::pen_for(CellWord word) const {
  const CellStyle style = cell_style(static_cast<std::uint8_t>(word >> 8), mono_, colours_);
  Pen pen;
  pen.foreground = style.foreground;
  pen.background = style.background;
  pen.bold = style.bold;
  pen.blink = style.blink;
  pen.underline = style.underline;
  pen.reverse = style.reverse;
  pen.line_drawing = !style.blank && (glyphs_[word & 0xFF].attributes & A_ALTCHARSET) != 0;
  return pen;
}

void CursesTerminal::show_cursor(bool visible) {
  const int state = visible ? 1 : 0;
  if (cursor_state_ == state) return;
  frame_ += visible ? caps_.cursor_normal : caps_.cursor_hidden;
  cursor_state_ = state;
}

void CursesTerminal::wait_for_room() {
  while (too_small()) {
    std::ostringstream message;
    message << "velmarix needs a terminal of at least " << kMinColumns << "x" << kMinRows
            << "; this one is " << COLS << "x" << LINES << ". Please enlarge it.";
    show_cursor(false);
    clear_terminal();
    const std::vector<std::string> lines = wrap_words(message.str(), COLS);
    for (int row = 0; row < static_cast<int>(lines.size()) && row < LINES; ++row) {
      move_to(row, 0);
      frame_ += lines[row].substr(0, static_cast<std::size_t>(COLS));
      at_row_ = at_column_ = -1;
    }
    send_frame();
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
    clear_terminal();
    send_frame();
  }
}

}  // namespace terminal_detail
}  // namespace vx
