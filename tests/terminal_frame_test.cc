// The frame writer, given grids and compared by the bytes it makes: what a
// change costs, how cells look, where the screen sits, and the frames that
// stand in for the screen and give the terminal back. No terminal.
#include "screen/terminal_frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vx::terminal {
namespace {

// xterm-256color's strings.
FrameCapabilities xterm() {
  // Whole strings moved in: GCC 12 at -O3 reports a false overlap
  // (-Wrestrict) when a literal is assigned to a string.
  FrameCapabilities caps;
  caps.clear = std::string("\033[H\033[2J");
  caps.cursor_address = std::string("\033[%i%p1%d;%p2%dH");
  caps.set_foreground =
      std::string("\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m");
  caps.set_background =
      std::string("\033[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m");
  caps.original_pair = std::string("\033[39;49m");
  caps.attributes_off = std::string("\033(B\033[m");
  caps.bold = std::string("\033[1m");
  caps.blink = std::string("\033[5m");
  caps.underline = std::string("\033[4m");
  caps.reverse = std::string("\033[7m");
  caps.line_drawing_on = std::string("\033(0");
  caps.line_drawing_off = std::string("\033(B");
  caps.cursor_hidden = std::string("\033[?25l");
  caps.cursor_normal = std::string("\033[?12l\033[?25h");
  caps.repeat = std::string("%p1%c\033[%p2%{1}%-%db");
  caps.erase_characters = std::string("\033[%p1%dX");
  caps.clear_to_end = std::string("\033[K");
  caps.bell = std::string("\a");
  caps.colours = 256;
  caps.off_ends_line_drawing = true;
  caps.off_ends_colours = true;
  caps.newline_after_edge = true;
  return caps;
}

// Printable ASCII as itself, the double frame's corner and line in UTF-8,
// and 'q' of the line-drawing set for code 0xC4; '?' for the rest.
Glyphs test_glyphs() {
  Glyphs glyphs;
  for (int code = 0; code < 256; ++code) {
    glyphs.bytes[code] =
        code >= 0x20 && code < 0x7F ? std::string(1, static_cast<char>(code)) : "?";
  }
  // Whole strings moved in: GCC 12 at -O3 reports a false overlap
  // (-Wrestrict) when a literal is assigned to a string.
  glyphs.bytes[0] = std::string(" ");
  glyphs.bytes[0xC9] = std::string("╔");
  glyphs.bytes[0xBC] = std::string("╝");
  glyphs.bytes[0xC4] = std::string("q");
  glyphs.line_drawing[0xC4] = true;
  return glyphs;
}

Grid blank_grid() {
  Grid grid;
  grid.fill(0x0720);
  return grid;
}

void put(Grid& grid, int row, int column, const std::string& text, int attribute) {
  for (unsigned char c : text) {
    grid[row * kScreenColumns + column++] = static_cast<CellWord>(attribute << 8 | c);
  }
}

constexpr TerminalSize k80x25{25, 80};

// A terminal that shows a blank screen, drawn by an earlier frame.
Shown blank_shown() {
  Shown shown;
  shown.cells = blank_grid();
  shown.valid = true;
  shown.size = k80x25;
  shown.cursor_shown = 0;
  return shown;
}

TEST(FrameWriter, WhatEachChangeSends) {
  const struct {
    const char* name;
    std::function<void(Grid&)> change;
    int cursor_row;  // -1: hidden
    int cursor_column;
    bool bell;
    std::string bytes;
  } cases[] = {
      {"nothing", [](Grid&) {}, -1, 0, false, ""},
      {"the bell alone", [](Grid&) {}, -1, 0, true, "\a"},
      {"one cell", [](Grid& g) { put(g, 7, 40, "Z", 0x1E); }, -1, 0, false,
       "\033[8;41H\033[93m\033[44mZ"},
      {"only the foreground changes",
       [](Grid& g) {
         put(g, 5, 10, "AB", 0x1E);
         put(g, 5, 12, "CD", 0x1F);
       },
       -1, 0, false, "\033[6;11H\033[93m\033[44mAB\033[97mCD"},
      {"a run as the cell and a count", [](Grid& g) { put(g, 9, 0, std::string(60, '-'), 0x07); },
       -1, 0, false, "\033[10;1H\033[37m\033[40m-\033[59b"},
      {"cells apart on one line",
       [](Grid& g) {
         put(g, 2, 0, "a", 0x07);
         put(g, 3, 0, "b", 0x07);
       },
       -1, 0, false, "\033[3;1H\033[37m\033[40ma\r\nb"},
      // Foreground equal to background: blanks, never the characters.
      {"invisible text", [](Grid& g) { put(g, 3, 5, "SECRET", 0x00); }, -1, 0, false,
       "\033[4;6H\033[30m\033[40m      "},
      {"invisible run", [](Grid& g) { put(g, 3, 5, "WWWWWWWW", 0x11); }, -1, 0, false,
       "\033[4;6H\033[44m\033[8X"},
      {"blank to the end of the line", [](Grid& g) { put(g, 4, 70, std::string(10, ' '), 0x17); },
       -1, 0, false, "\033[5;71H\033[44m\033[K"},
      {"attributes off",
       [](Grid& g) {
         put(g, 1, 1, "x", 0x8F);
         put(g, 1, 2, "y", 0x07);
       },
       -1, 0, false, "\033[2;2H\033[5m\033[97m\033[40mx\033(B\033[m\033[37m\033[40my"},
      {"line drawing",
       [](Grid& g) {
         put(g, 0, 0, "\xC4\xC4", 0x07);
         put(g, 0, 2, "a", 0x07);
       },
       -1, 0, false, "\033[1;1H\033(0\033[37m\033[40mqq\033(Ba"},
      {"the cursor shown", [](Grid&) {}, 3, 4, false, "\033[4;5H\033[?12l\033[?25h"},
      {"the bell first", [](Grid& g) { put(g, 0, 1, "b", 0x07); }, -1, 0, true,
       "\a\033[1;2H\033[37m\033[40mb"},
  };
  const FrameCapabilities caps = xterm();
  const Glyphs glyphs = test_glyphs();
  for (const auto& c : cases) {
    Grid grid = blank_grid();
    c.change(grid);
    const ConsoleView view{grid, c.cursor_row, c.cursor_column, c.cursor_row >= 0, false};
    const Frame frame = make_frame(caps, glyphs, blank_shown(), view, k80x25, c.bell);
    EXPECT_EQ(frame.bytes, c.bytes) << c.name << ": " << testing::PrintToString(frame.bytes);
    // What the terminal now shows is what the next frame starts from.
    EXPECT_EQ(frame.shown.cells, grid) << c.name;
    EXPECT_EQ(make_frame(caps, glyphs, frame.shown, view, k80x25, false).bytes, "") << c.name;
  }
}

// The first frame clears the terminal itself and draws every cell; a blank
// line costs an erase.
TEST(FrameWriter, TheFirstFrameDrawsEverything) {
  Grid grid = blank_grid();
  put(grid, 0, 0, "HELLO", 0x07);
  const ConsoleView view{grid, 0, 0, false, false};
  const Frame frame = make_frame(xterm(), test_glyphs(), Shown{}, view, k80x25, false);
  std::string expected = "\033[?25l\033[H\033[2J\033[37m\033[40mHELLO\033[K";
  for (int row = 1; row < kScreenRows; ++row) expected += "\r\n\033[K";
  EXPECT_EQ(frame.bytes, expected) << testing::PrintToString(frame.bytes);
  EXPECT_EQ(frame.cells, kScreenRows * kScreenColumns);
  EXPECT_TRUE(frame.shown.valid);
}

// After another program wrote to the terminal nothing of it is known: the
// frame clears it, turns off whatever attributes and character set that
// program left on, and draws every cell again, the same bytes as a first
// frame but for those.
TEST(FrameWriter, AForgottenTerminalIsDrawnWhole) {
  Grid grid = blank_grid();
  put(grid, 0, 0, "HELLO", 0x07);
  const ConsoleView view{grid, 2, 3, true, false};
  const Frame first = make_frame(xterm(), test_glyphs(), Shown{}, view, k80x25, false);
  ASSERT_EQ(make_frame(xterm(), test_glyphs(), first.shown, view, k80x25, false).cells, 0);
  const Shown unknown = forgotten(first.shown);
  EXPECT_FALSE(unknown.valid);
  EXPECT_EQ(unknown.size.rows, k80x25.rows);
  const Frame again = make_frame(xterm(), test_glyphs(), unknown, view, k80x25, false);
  EXPECT_EQ(again.cells, kScreenRows * kScreenColumns);
  EXPECT_EQ(again.bytes.rfind("\033(B\033[m\033[H\033[2J\033[37m\033[40mHELLO", 0), 0u)
      << testing::PrintToString(again.bytes);
  const std::string cursor = "\033[3;4H\033[?12l\033[?25h";
  ASSERT_GT(again.bytes.size(), cursor.size());
  EXPECT_EQ(again.bytes.substr(again.bytes.size() - cursor.size()), cursor)
      << "the cursor shown where it is";
}

// Centred on a larger terminal, drawn whole again when the size changes, and
// in monochrome by attributes alone.
TEST(FrameWriter, WhereAndHowTheScreenIsDrawn) {
  Grid grid = blank_grid();
  put(grid, 0, 0, "\xC9", 0x07);
  put(grid, 24, 79, "\xBC", 0x70);
  const FrameCapabilities caps = xterm();
  const Glyphs glyphs = test_glyphs();
  const ConsoleView view{grid, 5, 10, true, false};
  const Frame large = make_frame(caps, glyphs, Shown{}, view, TerminalSize{43, 132}, false);
  // Margins of (132 - 80) / 2 = 26 columns and (43 - 25) / 2 = 9 rows.
  EXPECT_NE(large.bytes.find("\033[10;27H\033[37m\033[40m╔"), std::string::npos)
      << testing::PrintToString(large.bytes);
  EXPECT_NE(large.bytes.find("\033[34;106H\033[30m\033[47m╝"), std::string::npos)
      << testing::PrintToString(large.bytes);
  const std::string cursor = "\033[15;37H\033[?12l\033[?25h";
  EXPECT_EQ(large.bytes.substr(large.bytes.size() - cursor.size()), cursor)
      << "the cursor at 6,11 of the screen";
  EXPECT_EQ(large.shown.row_offset, 9);
  EXPECT_EQ(large.shown.column_offset, 26);

  const Frame resized = make_frame(caps, glyphs, large.shown, view, TerminalSize{30, 100}, false);
  EXPECT_NE(resized.bytes.find("\033[H\033[2J"), std::string::npos);
  EXPECT_NE(resized.bytes.find("\033[3;11H"), std::string::npos)
      << testing::PrintToString(resized.bytes);

  const ConsoleView mono{grid, 5, 10, true, true};
  const Frame in_mono = make_frame(caps, glyphs, resized.shown, mono, TerminalSize{30, 100}, false);
  EXPECT_NE(in_mono.bytes.find("\033[H\033[2J"), std::string::npos) << "drawn whole";
  EXPECT_NE(in_mono.bytes.find("\033[7m╝"), std::string::npos)
      << testing::PrintToString(in_mono.bytes);
  EXPECT_EQ(in_mono.bytes.find("\033[37m"), std::string::npos) << "a colour in monochrome";
}

// Where writing the bottom right cell scrolls the screen, it is never written.
TEST(FrameWriter, BottomRightCellThatWouldScroll) {
  FrameCapabilities caps = xterm();
  caps.bottom_right_scrolls = true;
  caps.newline_after_edge = false;
  caps.clear_to_end.clear();
  caps.erase_characters.clear();
  Grid grid = blank_grid();
  put(grid, 24, 77, "XYZ", 0x07);
  const ConsoleView view{grid, 0, 0, false, false};
  const Frame frame = make_frame(caps, test_glyphs(), blank_shown(), view, k80x25, false);
  EXPECT_EQ(frame.bytes, "\033[25;78H\033[37m\033[40mXY") << testing::PrintToString(frame.bytes);
  // A 24-line terminal shows all but the last row.
  put(grid, 23, 0, "above", 0x07);
  const Frame short_one =
      make_frame(caps, test_glyphs(), Shown{}, view, TerminalSize{24, 80}, false);
  EXPECT_NE(short_one.bytes.find("above"), std::string::npos);
  EXPECT_EQ(short_one.bytes.find("XY"), std::string::npos);
}

TEST(FrameWriter, TooSmallAndLeavingFrames) {
  const FrameCapabilities caps = xterm();
  const Frame small =
      too_small_frame(caps, blank_shown(), TerminalSize{20, 60}, TerminalSize{24, 80});
  EXPECT_EQ(small.bytes,
            "\033[H\033[2J"
            "velmarix needs a terminal of at least 80x24; this one is\033[2;1H"
            "60x20. Please enlarge it.")
      << testing::PrintToString(small.bytes);
  EXPECT_FALSE(small.shown.valid) << "the screen is drawn whole once there is room";

  Shown coloured = blank_shown();
  coloured.pen.foreground = 3;
  coloured.pen.bold = true;
  EXPECT_EQ(leaving_frame(caps, coloured), "\033(B\033[m\033[25;1H\033[?12l\033[?25h");
}

}  // namespace
}  // namespace vx::terminal
