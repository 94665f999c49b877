// The frame writer. It sends only the cells that changed, moves the cursor
// the short way where it can, sends only the parts of the pen that change,
// and sends long runs of one cell as the cell and a count, or erases them.

#include "screen/terminal_frame.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "types/lines.h"

namespace vx::terminal {
namespace {

// PC colour numbers in terminal order: blue and red, cyan and brown swap.
constexpr std::array<short, 8> kPcToTerminal = {0, 4, 2, 6, 1, 5, 3, 7};

// Runs of the same cell at least this long are sent as the cell and a
// repeat count, or erased when blank, where the terminal can and that is
// shorter.
constexpr int kShortestRepeat = 3;

// One frame in the making: the bytes so far and the terminal's state after them.
class FrameBuilder {
 public:
  FrameBuilder(const FrameCapabilities& caps, const Shown& before) : caps_(caps), s_(before) {}

  void move_to(int row, int column);
  void set_pen(const CellStyle& pen);
  void show_cursor(bool visible);
  // Blanks in the terminal's own colours, and the cursor at the top left.
  void clear_terminal();
  void text(const std::string& bytes) { out_ += bytes; }
  // The cursor's place after text that ran into column `column` (exclusive).
  void after_text(int column);

  std::string& out() { return out_; }
  Shown& shown() { return s_; }
  const FrameCapabilities& caps() const { return caps_; }

 private:
  // The cursor address of a cell, 0-based.
  void address(int row, int column);
  // The colour sequence of a template, worked out once a frame: a first
  // frame sets the same few colours a hundred times.
  const std::string& colour(const std::string& form, std::array<std::string, 16>& known,
                            short number);

  const FrameCapabilities& caps_;
  Shown s_;
  std::string out_;
  std::array<std::string, 16> foreground_;
  std::array<std::string, 16> background_;
  std::string other_colour_;
};

// The ANSI form that nearly every terminal's entry has; worked out here, it
// costs a fraction of going through the template.
constexpr std::string_view kAnsiAddress = "\033[%i%p1%d;%p2%dH";

void FrameBuilder::address(int row, int column) {
  if (caps_.cursor_address != kAnsiAddress) {
    out_ += expand(caps_.cursor_address, row, column);
    return;
  }
  out_ += "\033[";
  out_ += std::to_string(row + 1);
  out_ += ';';
  out_ += std::to_string(column + 1);
  out_ += 'H';
}

const std::string& FrameBuilder::colour(const std::string& form, std::array<std::string, 16>& known,
                                        short number) {
  if (number < 0 || number >= static_cast<short>(known.size())) {
    other_colour_ = expand(form, number);
    return other_colour_;
  }
  std::string& text = known[static_cast<std::size_t>(number)];
  if (text.empty()) text = expand(form, number);
  return text;
}

void FrameBuilder::move_to(int row, int column) {
  if (row == s_.at_row && column == s_.at_column) return;
  if (column == 0 && s_.at_row >= 0 && (row == s_.at_row || row == s_.at_row + 1)) {
    // The start of this line or the next: shorter than an address.
    out_ += row == s_.at_row ? "\r" : "\r\n";
  } else {
    address(row, column);
  }
  s_.at_row = row;
  s_.at_column = column;
}

void FrameBuilder::set_pen(const CellStyle& wanted) {
  CellStyle pen = wanted;
  pen.blank = false;
  CellStyle& now = s_.pen;
  if (pen == now) return;
  const bool attribute_off = (now.bold && !pen.bold) || (now.blink && !pen.blink) ||
                             (now.underline && !pen.underline) || (now.reverse && !pen.reverse);
  const bool colour_to_default = (pen.foreground == -1 && now.foreground != -1) ||
                                 (pen.background == -1 && now.background != -1);
  if (attribute_off || (colour_to_default && caps_.original_pair.empty())) {
    // Only all attributes can go off together.
    if (now.line_drawing && !caps_.off_ends_line_drawing) out_ += caps_.line_drawing_off;
    out_ += caps_.attributes_off;
    now = CellStyle{};
    // Not every terminal gives back its own colours with the attributes.
    if (!caps_.off_ends_colours) {
      now.foreground = kUnknownColour;
      now.background = kUnknownColour;
    }
  }
  if (pen.line_drawing != now.line_drawing) {
    out_ += pen.line_drawing ? caps_.line_drawing_on : caps_.line_drawing_off;
  }
  if (pen.bold && !now.bold) out_ += caps_.bold;
  if (pen.blink && !now.blink) out_ += caps_.blink;
  if (pen.underline && !now.underline) out_ += caps_.underline;
  if (pen.reverse && !now.reverse) out_ += caps_.reverse;
  short foreground = now.foreground;
  short background = now.background;
  if ((pen.foreground == -1 && foreground != -1) || (pen.background == -1 && background != -1)) {
    // Only both together go back to the terminal's own colours.
    out_ += caps_.original_pair;
    foreground = -1;
    background = -1;
  }
  // Only the colour that changes is sent.
  if (pen.foreground != foreground)
    out_ += colour(caps_.set_foreground, foreground_, pen.foreground);
  if (pen.background != background)
    out_ += colour(caps_.set_background, background_, pen.background);
  now = pen;
}

void FrameBuilder::show_cursor(bool visible) {
  const int state = visible ? 1 : 0;
  if (s_.cursor_shown == state) return;
  out_ += visible ? caps_.cursor_normal : caps_.cursor_hidden;
  s_.cursor_shown = state;
}

void FrameBuilder::clear_terminal() {
  set_pen(CellStyle{});
  out_ += caps_.clear;
  s_.at_row = 0;
  s_.at_column = 0;
}

void FrameBuilder::after_text(int column) {
  s_.at_column = column;
  // In the last column the cursor stays or wraps, by the terminal.
  if (column >= s_.size.columns) {
    s_.at_column = -1;
    if (!caps_.newline_after_edge) s_.at_row = -1;
  }
}

// Draws the changed cells of a view into a builder.
class ScreenDrawer {
 public:
  ScreenDrawer(FrameBuilder& frame, const Glyphs& glyphs, const ConsoleView& view)
      : frame_(frame), glyphs_(glyphs), view_(view) {}

  int draw(bool everything);

 private:
  int draw_run(int row, int column, int end);
  bool erase_blanks(int terminal_row, int column, int last);
  CellStyle style_of(CellWord word) const;

  FrameBuilder& frame_;
  const Glyphs& glyphs_;
  const ConsoleView& view_;
  int cells_ = 0;
};

CellStyle ScreenDrawer::style_of(CellWord word) const {
  CellStyle style = cell_style(attribute_of(word), view_.mono, frame_.caps().colours);
  style.line_drawing = !style.blank && glyphs_.line_drawing[word & 0xFF];
  return style;
}

int ScreenDrawer::draw(bool everything) {
  Shown& s = frame_.shown();
  // All of the screen that fits, but for the bottom row on a terminal of 24 lines.
  const int rows = std::clamp(s.size.rows - s.row_offset, 0, kScreenRows);
  const int columns = std::clamp(s.size.columns - s.column_offset, 0, kScreenColumns);
  const bool cursor_on = view_.cursor_visible && view_.cursor_row >= 0 && view_.cursor_row < rows &&
                         view_.cursor_column >= 0 && view_.cursor_column < columns;
  if (!cursor_on) frame_.show_cursor(false);
  if (everything) frame_.clear_terminal();
  for (int row = 0; row < rows; ++row) {
    const int base = row * kScreenColumns;
    int column = 0;
    while (column < columns) {
      if (!everything && view_.cells[base + column] == s.cells[base + column]) {
        ++column;
        continue;
      }
      // The changed cells that follow, up to the first unchanged one.
      int end = column + 1;
      while (end < columns && (everything || view_.cells[base + end] != s.cells[base + end])) {
        ++end;
      }
      while (column < end) column = draw_run(row, column, end);
    }
  }
  s.cells = view_.cells;
  s.valid = true;
  s.mono = view_.mono;
  if (cursor_on) {
    frame_.move_to(s.row_offset + view_.cursor_row, s.column_offset + view_.cursor_column);
    frame_.show_cursor(true);
  }
  return cells_;
}

// Draws the cell at column and the same cells after it, before end; returns
// the column after them.
int ScreenDrawer::draw_run(int row, int column, int end) {
  const Shown& s = frame_.shown();
  const int base = row * kScreenColumns;
  const CellWord word = view_.cells[base + column];
  int last = column + 1;
  while (last < end && view_.cells[base + last] == word) ++last;
  const int terminal_row = s.row_offset + row;
  // Writing the bottom right cell would scroll the screen here: it is left.
  if (frame_.caps().bottom_right_scrolls && terminal_row == s.size.rows - 1 &&
      s.column_offset + last >= s.size.columns) {
    --last;
    if (last == column) {
      ++cells_;
      return column + 1;
    }
  }
  const int count = last - column;
  cells_ += count;
  const CellStyle style = style_of(word);
  const std::string& glyph = glyphs_.bytes[style.blank ? ' ' : word & 0xFF];
  if (glyph == " " && !style.reverse && !style.underline &&
      erase_blanks(terminal_row, column, last)) {
    return last;
  }
  frame_.move_to(terminal_row, s.column_offset + column);
  frame_.set_pen(style);
  frame_.text(glyph);
  if (count > 1) {
    std::string repeat;
    // Only a character of one byte that stands for itself: a terminal may
    // repeat nothing else (tmux repeats no UTF-8 character).
    const bool one_byte =
        glyph.size() == 1 && static_cast<unsigned char>(glyph[0]) < 0x80 && !style.line_drawing;
    const std::string& form = frame_.caps().repeat;
    if (one_byte && count >= kShortestRepeat && !form.empty()) {
      // The capability sends one character itself, then the count of the
      // rest; the character is sent apart, in the bytes of the locale.
      const std::string text = expand(form, 'x', count);
      if (!text.empty() && text[0] == 'x') repeat = text.substr(1);
    }
    const std::size_t plain = glyph.size() * static_cast<std::size_t>(count - 1);
    if (!repeat.empty() && repeat.size() < plain) {
      frame_.text(repeat);
    } else {
      for (int i = 1; i < count; ++i) frame_.text(glyph);
    }
  }
  frame_.after_text(s.column_offset + last);
  return last;
}

// Erases the blank cells from column to last of a row where the terminal
// erases in the background colour set and that is shorter than writing
// them: to the end of the line when the run reaches the terminal's edge,
// else a count of characters. The cursor stays where it is. False when the
// cells are left to be written.
bool ScreenDrawer::erase_blanks(int terminal_row, int column, int last) {
  const Shown& s = frame_.shown();
  const FrameCapabilities& caps = frame_.caps();
  const int count = last - column;
  std::string erase;
  if (!caps.clear_to_end.empty() && s.column_offset + last >= s.size.columns) {
    erase = caps.clear_to_end;
  } else if (!caps.erase_characters.empty() && count >= kShortestRepeat) {
    erase = expand(caps.erase_characters, count);
    if (erase.size() >= static_cast<std::size_t>(count)) erase.clear();
  }
  if (erase.empty()) return false;
  frame_.move_to(terminal_row, s.column_offset + column);
  // Only the background shows in an erased cell: the rest of the pen
  // stays, unless it would show too.
  const CellStyle wanted =
      style_of(view_.cells[(terminal_row - s.row_offset) * kScreenColumns + column]);
  CellStyle pen = s.pen;
  pen.background = wanted.background;
  if (s.pen.reverse || s.pen.underline) pen = wanted;
  frame_.set_pen(pen);
  frame_.text(erase);
  return true;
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
    style.background = kPcToTerminal[background];
    style.foreground = kPcToTerminal[foreground & 0x07];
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

Frame make_frame(const FrameCapabilities& caps, const Glyphs& glyphs, const Shown& before,
                 const ConsoleView& next, TerminalSize size, bool bell) {
  FrameBuilder frame(caps, before);
  Shown& s = frame.shown();
  if (bell) frame.text(caps.bell);
  const bool moved = s.size.rows != size.rows || s.size.columns != size.columns;
  const bool everything = !s.valid || s.mono != next.mono || moved;
  if (everything) {
    s.size = size;
    s.row_offset = std::max(0, (size.rows - kScreenRows) / 2);
    s.column_offset = std::max(0, (size.columns - kScreenColumns) / 2);
  }
  ScreenDrawer drawer(frame, glyphs, next);
  const int cells = drawer.draw(everything);
  return Frame{std::move(frame.out()), s, cells};
}

Shown forgotten(const Shown& shown) {
  Shown unknown;
  unknown.size = shown.size;
  unknown.pen = CellStyle{kUnknownColour, kUnknownColour, true, true, true, true, true, false};
  return unknown;
}

Frame too_small_frame(const FrameCapabilities& caps, const Shown& before, TerminalSize size,
                      TerminalSize needed) {
  FrameBuilder frame(caps, before);
  Shown& s = frame.shown();
  s.size = size;
  const std::string message = "velmarix needs a terminal of at least " +
                              std::to_string(needed.columns) + "x" + std::to_string(needed.rows) +
                              "; this one is " + std::to_string(size.columns) + "x" +
                              std::to_string(size.rows) + ". Please enlarge it.";
  frame.show_cursor(false);
  frame.clear_terminal();
  const std::vector<std::string> lines = wrap_words(message, size.columns);
  for (int row = 0; row < static_cast<int>(lines.size()) && row < size.rows; ++row) {
    frame.move_to(row, 0);
    frame.text(lines[row].substr(0, static_cast<std::size_t>(size.columns)));
    s.at_row = s.at_column = -1;
  }
  // The screen is drawn whole once there is room again.
  s.valid = false;
  return Frame{std::move(frame.out()), s, 0};
}

std::string leaving_frame(const FrameCapabilities& caps, const Shown& before) {
  FrameBuilder frame(caps, before);
  frame.set_pen(CellStyle{});
  if (before.size.rows > 0) frame.move_to(before.size.rows - 1, 0);
  frame.show_cursor(true);
  return std::move(frame.out());
}

}  // namespace vx::terminal
