// The keys screen.
#include "shell/keys_screen.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "screen/painter.h"

namespace vx {

namespace {

// clang-format off
constexpr KeysLine kLines[] = {
    {"In the lists", nullptr},
    {"Up Down Home End", "move the highlight"},
    {"Enter Right", "open the menu; start the program"},
    {"Esc Q Left", "back to the menus; in the menus, Esc and Q quit"},
    {"S", "start the screen saver"},
    {"I Insert, D Delete", "insert before the highlight; delete the highlighted"},
    {"E, H", "edit the highlighted menu or program; its help line"},
    {"+ -, Ctrl-Up/Down", "move the highlighted menu or program up; down"},
    {"C, M", "colours; configuration: title, clock, saver, passwords"},
    {"/ F3, F1", "find by a part of a name; this screen"},
    {"Ctrl-L", "draw the whole screen again, here and in a form"},
    {"While finding", nullptr},
    {"letters, Backspace", "the text to find; case and accents do not count"},
    {"Down Up F3", "the next match or the one before, round the list"},
    {"Enter, Esc", "keep the highlight there; put it back where it was"},
    {"In a form, a dialog or a prompt", nullptr},
    {"Enter Down Right", "the next field; Enter on the last field ends it"},
    {"Up Left, Backspace", "the field before; take a character back"},
    {"Ctrl-U, Esc", "empty the field; leave it all with nothing changed"},
    {"In colours: F1-F8 step the four colours, F9 gives the defaults, Esc ends.", nullptr},
    {"In configuration: Enter ends each field; Y accepts the passwords.", nullptr},
};
// clang-format on

// The frame's rows and columns (0-based), as draw_frame's outer lines.
constexpr int kTop = 0;
constexpr int kBottom = 24;
constexpr int kLeft = 0;
constexpr int kRight = 78;
// Row 1 stays empty under the top edge. The 21 lines fill rows 2 to 22, so one more would reach
// row 24 and fail the assertion below.
constexpr int kFirstLine = 2;
constexpr int kTextColumn = 3;
// Column 24. Keys start at column 5, so the longest of them, 18 characters, still leaves one blank
// before its description.
constexpr int kWhatColumn = kTextColumn + 21;
static_assert(kFirstLine + static_cast<int>(std::size(kLines)) < kBottom, "the lines fit");

// Takes the 0-based rows and columns that write_cell uses; move_cursor counts from 1, hence the
// added ones.
void write_at(Console& console, int row, int column, const char* text) {
  console.move_cursor(column + 1, row + 1);
  console.put_text(text);
}

// A text in the middle of a row of the frame.
void write_centred_in(Console& console, int row, const char* text) {
  // The 1 taken off here is added again by write_at, so the text starts at the very column
  // centred_x gives.
  write_at(console, row, centred_x(std::strlen(text)) - 1, text);
}

}  // namespace

// The span views the constant table itself, so it stays valid for the whole run.
std::span<const KeysLine> keys_screen_lines() {
  return kLines;
}

// Blocks until a key comes, then puts back the cells, cursor and attribute it found, so a caller
// such as find_key can carry on as if nothing had been drawn.
void show_keys_screen(Console& console, const MenuStore& store) {
  // Has to be a copy, taken before the first write_cell, since the loops below overwrite the
  // console's own cells.
  const Grid before = console.grid();
  const int x = console.cursor_x();
  const int y = console.cursor_y();
  const std::uint8_t attribute = console.text_attribute();

  for (int row = kTop; row <= kBottom; ++row) {
    for (int column = kLeft; column <= kRight; ++column) {
      const bool across = row == kTop || row == kBottom;
      const bool down = column == kLeft || column == kRight;
      // Picks the glyph for a plain edge first; a cell on both a horizontal and a vertical edge is
      // a corner and replaces it below. Cells on neither edge ignore the glyph and get the text
      // colour alone.
      std::uint8_t glyph = across ? 0xCD : 0xBA;
      if (across && down) {
        glyph = row == kTop ? (column == kLeft ? 0xC9 : 0xBB) : (column == kLeft ? 0xC8 : 0xBC);
      }
      // As fill_screen and draw_frame paint them.
      console.write_cell(
          row, column,
          across || down ? static_cast<CellWord>(store.frame_colour | line_glyph(console, glyph))
                         : store.text_colour);
    }
  }
  console.set_text_attribute(attribute_of(store.frame_colour));
  // The title and footer lie on the frame's own edges, so they must follow the loop that paints
  // those.
  write_centred_in(console, kTop, kKeysScreenTitle);
  write_centred_in(console, kBottom, kKeysScreenFooter);
  console.set_text_attribute(attribute_of(store.text_colour));
  int row = kFirstLine;
  for (const KeysLine& line : kLines) {
    // A line without a description is a heading or a full sentence and starts at column 3; key
    // names are indented to column 5.
    write_at(console, row, kTextColumn + (line.what != nullptr ? 2 : 0), line.keys);
    if (line.what != nullptr) write_at(console, row, kWhatColumn, line.what);
    ++row;
  }
  // A reader that follows the cursor starts at the top of the list.
  if (console.accessible()) console.move_cursor(kTextColumn + 1, kFirstLine + 1);

  // The key only ends the wait: its code is dropped and never acts as a command.
  console.read_key();

  // Restores the whole grid, cells outside the frame included; the saved copy lies row by row,
  // hence the index.
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c)
      console.write_cell(r, c, before[r * kScreenColumns + c]);
  }
  // Comes last because drawing the screen moved the cursor and changed the attribute.
  console.move_cursor(x, y);
  console.set_text_attribute(attribute);
}

}  // namespace vx
