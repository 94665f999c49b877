// Painting the menu screen.
#include "screen/painter.h"

#include <algorithm>
#include <cstring>

#include "types/codepage.h"
#include "types/lines.h"

namespace vx {

namespace {

void fill(Console& console, int top, int bottom, int left, int right, CellWord word) {
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) console.write_cell(row, column, word);
  }
}

// Writes text through the cursor from a cell counted from 0, as write_cell
// counts; the cursor alone counts from 1.
void put_at(Console& console, int row, int column, const char* text) {
  console.move_cursor(column + 1, row + 1);
  console.put_text(text);
}

}  // namespace

std::uint8_t line_glyph(const Console& console, std::uint8_t code) {
  return console.accessible() ? static_cast<std::uint8_t>(cp437_ascii(code)) : code;
}

void fill_screen(Console& console, const MenuStore& store) {
  fill(console, 0, 24, 0, 78, store.text_colour);
}

void clear_status_area(Console& console, const MenuStore& store) {
  fill(console, 20, 23, 1, 77, store.text_colour);
}

void draw_frame(Console& console, const MenuStore& store) {
  auto line = [&](int top, int bottom, int left, int right, std::uint8_t character) {
    fill(console, top, bottom, left, right,
         static_cast<CellWord>(store.frame_colour | line_glyph(console, character)));
  };
  line(0, 0, 0, 78, 0xCD);
  line(19, 19, 0, 78, 0xCD);
  line(24, 24, 0, 78, 0xCD);
  line(0, 24, 0, 0, 0xBA);
  line(0, 24, 78, 78, 0xBA);
  line(0, 19, 39, 39, 0xBA);
  static constexpr struct {
    int row, column;
    std::uint8_t character;
  } kJoints[] = {{0, 0, 0xC9},   {0, 39, 0xCB},  {0, 78, 0xBB}, {19, 0, 0xCC},
                 {19, 39, 0xCA}, {19, 78, 0xB9}, {24, 0, 0xC8}, {24, 78, 0xBC}};
  for (const auto& joint : kJoints)
    line(joint.row, joint.row, joint.column, joint.column, joint.character);
}

// The longest name, its blank and the mark end within the entry bar.
static_assert(kEntryBarLeft + 1 + static_cast<int>(sizeof ProgramEntry{}.name) - 1 + 2 - 1 <=
              kEntryBarRight);

void draw_lists(Console& console, const MenuStore& store, std::int8_t menu, std::int8_t entry,
                ProtectedMark mark) {
  auto bar = [&](int r, std::int8_t selected) {
    return r == selected ? store.highlight_colour : store.item_colour;
  };
  for (int r = 0; r < kMaxMenus; ++r) {
    const int row = kFirstBarRow + r;
    fill(console, row, row, kMenuBarLeft, kMenuBarRight, bar(r, menu));
    fill(console, row, row, kEntryBarLeft, kEntryBarRight, bar(r, entry));
  }
  // A menu index outside 0-15 can come only from a caller's mistake; the
  // entry column then shows the first menu's entries rather than stray memory.
  const ProgramEntry* row = store.items[menu >= 0 && menu < kMaxMenus ? menu : 0];
  // A name starts one cell into its bar.
  for (int r = 0; r < kMaxMenus; ++r) {
    console.set_text_attribute(attribute_of(bar(r, menu)));
    put_at(console, kFirstBarRow + r, kMenuBarLeft + 1, store.menus[r].name);
    console.set_text_attribute(attribute_of(bar(r, entry)));
    put_at(console, kFirstBarRow + r, kEntryBarLeft + 1, row[r].name);
    if (mark == ProtectedMark::shown && named(row[r].name) && flag_yes(row[r].protected_)) {
      // Placed by the name's length, not the cursor, which a control
      // character in the name may have moved anywhere.
      const int after_blank = kEntryBarLeft + 2 + static_cast<int>(std::strlen(row[r].name));
      console.write_cell(kFirstBarRow + r, after_blank,
                         static_cast<CellWord>((bar(r, entry) & 0xFF00) | kProtectedMark));
    }
  }
  if (!console.accessible()) return;
  // In the bar's blank first cell; a bar that is drawn again loses it.
  auto highlight_mark = [&](std::int8_t slot, int column) {
    if (slot >= 0 && slot < kMaxMenus) {
      console.write_cell(kFirstBarRow + slot, column,
                         static_cast<CellWord>((store.highlight_colour & 0xFF00) | kHighlightMark));
    }
  };
  highlight_mark(menu, kMenuBarLeft);
  highlight_mark(entry, kEntryBarLeft);
  put_cursor_on_highlight(console, menu, entry);
}

void put_cursor_on_highlight(Console& console, std::int8_t menu, std::int8_t entry) {
  const bool in_entries = entry >= 0 && entry < kMaxItems;
  const int slot = in_entries ? entry : menu;
  // A name starts one cell into its bar; the cursor counts from 1.
  console.move_cursor((in_entries ? kEntryBarLeft : kMenuBarLeft) + 2, kFirstBarRow + slot + 1);
}

int centred_x(std::size_t length) {
  const int shown = static_cast<int>(std::min<std::size_t>(length, kScreenColumns));
  // Column 1 is the frame's side.
  return std::max(2, (kScreenColumns + 1 - shown) / 2);
}

void show_status(Console& console, const MenuStore& store) {
  show_prompt(console, store, centred_x(std::strlen(store.title)), 21, store.title);
  write_status(console, store, 6, 23, kBanner);
  std::string help = kKeyHelp;
  for (char& c : help) c = static_cast<char>(line_glyph(console, static_cast<std::uint8_t>(c)));
  write_status(console, store, 4, 24, help.c_str());
}

void show_banner_row(Console& console, const MenuStore& store, const std::string& help) {
  fill(console, 22, 22, 1, 77, store.text_colour);
  if (help.empty()) {
    write_status(console, store, 6, 23, kBanner);
    return;
  }
  // Centred as messages are. Cell by cell, so that every byte shows as its
  // glyph: through the cursor a line feed or a bell would act.
  const int length = static_cast<int>(std::min<std::size_t>(help.size(), 77));
  const int left = std::max(1, centred_x(static_cast<std::size_t>(length)) - 1);
  for (int i = 0; i < length && left + i <= 77; ++i) {
    console.write_cell(
        22, left + i,
        static_cast<CellWord>((store.text_colour & 0xFF00) | static_cast<unsigned char>(help[i])));
  }
}

void write_status(Console& console, const MenuStore& store, int x, int y, const char* text) {
  console.set_text_attribute(attribute_of(store.text_colour));
  console.move_cursor(x, y);
  console.put_text(text);
}

void show_prompt(Console& console, const MenuStore& store, int x, int y, const char* text) {
  clear_status_area(console, store);
  write_status(console, store, x, y, text);
}

void write_centred(Console& console, const MenuStore& store, int y, const std::string& text) {
  // Columns 2-78, inside the frame.
  constexpr std::size_t kWidth = 77;
  const std::vector<std::string> lines =
      text.size() <= kWidth ? std::vector<std::string>{text} : wrap_words(text, kWidth);
  for (const std::string& line : lines) {
    write_status(console, store, centred_x(line.size()), y++, line.c_str());
  }
}

}  // namespace vx
