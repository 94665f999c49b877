// The frame writer: what to send a terminal so that it shows the next grid,
// given what it shows now. A pure function of its inputs, so that tests give
// it grids and compare bytes without a terminal; the terminal backend sends
// each frame it makes in one write. The one call out is expand(), which
// works out a capability's template through terminfo's tiparm and so lives
// with the terminfo code in terminal_caps.cc; it reads no terminal and no
// loaded entry.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "screen/backend.h"

namespace vx::terminal {

// How one cell attribute is shown on a terminal, and how the terminal's
// pen is set. Colours are terminal colour numbers; -1 is the terminal's own
// default, kUnknownColour not known (the pen only).
struct CellStyle {
  short foreground = -1;
  short background = -1;
  bool bold = false;
  bool blink = false;
  bool underline = false;
  bool reverse = false;
  // Drawn in the terminal's line-drawing set (the pen, and a cell whose
  // glyph is one of that set).
  bool line_drawing = false;
  // Drawn as a blank: foreground and background are the same colour, so the
  // character is invisible on a PC screen and must not reach the terminal.
  bool blank = false;

  bool operator==(const CellStyle&) const = default;
};

constexpr short kUnknownColour = -2;

// The style of an attribute byte: bits 0-3 foreground, 4-6 background, 7
// blink. mono selects the monochrome reading; colours is the number of
// colours the terminal has (below 8 also means monochrome). Without colours,
// any background but black is reverse video, so that a bar of any colour
// stands out from the text around it.
CellStyle cell_style(std::uint8_t attribute, bool mono, int colours);

// The terminal's own strings for what a frame needs, from its terminfo
// entry without padding; empty when the terminal has none.
struct FrameCapabilities {
  std::string clear;
  std::string cursor_address;  // a template: row, column
  std::string set_foreground;  // a template: colour
  std::string set_background;  // a template: colour
  std::string original_pair;
  std::string attributes_off;
  std::string bold;
  std::string blink;
  std::string underline;
  std::string reverse;
  std::string line_drawing_on;
  std::string line_drawing_off;
  std::string cursor_hidden;
  std::string cursor_normal;
  std::string repeat;            // a template: character, count
  std::string erase_characters;  // a template: count
  std::string clear_to_end;
  std::string bell;
  // The number of colours; 0 for none.
  int colours = 0;
  // attributes_off also leaves the line-drawing set.
  bool off_ends_line_drawing = false;
  // attributes_off also gives back the terminal's own colours.
  bool off_ends_colours = false;
  // Writing the bottom right cell scrolls the screen.
  bool bottom_right_scrolls = false;
  // After a character in the last column, the cursor is still on its line:
  // a carriage return and a line feed take it to the start of the next.
  bool newline_after_edge = false;
};

// What each code of the code page is drawn as: bytes in the locale's
// encoding, and whether they are of the terminal's line-drawing set.
struct Glyphs {
  std::array<std::string, 256> bytes{};
  std::array<bool, 256> line_drawing{};
};

struct TerminalSize {
  int rows = 0;
  int columns = 0;
};

// What the terminal shows, as far as the frames made so far know: the state
// a frame starts from and the state it leaves.
struct Shown {
  // The screen's cells as on the terminal; whole when valid, else the next
  // frame clears the terminal and draws them all.
  Grid cells{};
  bool valid = false;
  bool mono = false;
  TerminalSize size{};
  // Where the 80x25 screen sits on the terminal: centred.
  int row_offset = 0;
  int column_offset = 0;
  // How the terminal's pen is set.
  CellStyle pen{};
  // The terminal's cursor, 0-based; -1 when not known. After a character in
  // the last column the column is not known, and the row only where the
  // terminal waits for the next character to wrap.
  int at_row = -1;
  int at_column = -1;
  // Whether the cursor shows: 1, 0, or -1 when not known.
  int cursor_shown = -1;
};

struct Frame {
  std::string bytes;
  Shown shown;
  // How many cells the frame draws.
  int cells = 0;
};

// The frame that takes the terminal from `before` to the view on a terminal
// of `size`, with the bell first when `bell`. A terminal too small for the
// screen shows its top left part.
Frame make_frame(const FrameCapabilities& caps, const Glyphs& glyphs, const Shown& before,
                 const ConsoleView& next, TerminalSize size, bool bell);

// What a terminal of `shown`'s size shows once another program may have
// written to it: nothing is known but the size, so that the next frame
// clears the terminal, sets the whole pen and draws every cell.
Shown forgotten(const Shown& shown);

// The frame that asks for a larger terminal, in place of the screen.
Frame too_small_frame(const FrameCapabilities& caps, const Shown& before, TerminalSize size,
                      TerminalSize needed);

// The frame that gives the terminal back: the terminal's own colours and
// attributes, the cursor shown on the bottom line.
std::string leaving_frame(const FrameCapabilities& caps, const Shown& before);

// A template worked out with up to two numbers; "" when it is empty or fails.
// Defined in terminal_caps.cc, beside the other calls into libtinfo.
std::string expand(const std::string& form, int first, int second = 0);

}  // namespace vx::terminal
