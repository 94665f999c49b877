// The painter's cells after each routine.
#include "screen/painter.h"

#include <gtest/gtest.h>

#include "menu_fixture.h"

namespace vx {
namespace {

using test::Screen;

TEST(Painter, FillAndFrameLeaveColumn79AndTheStatusGap) {
  Screen s;
  s.console.write_cell(5, 79, 0x1241);
  fill_screen(s.console, s.app.store);
  draw_frame(s.console, s.app.store);
  EXPECT_EQ(s.console.cell(5, 79), 0x1241);
  const struct {
    int row, column;
    CellWord word;
  } cells[] = {
      {0, 0, 0x06C9},   {0, 39, 0x06CB},  {0, 78, 0x06BB},  {19, 0, 0x06CC},
      {19, 39, 0x06CA}, {19, 78, 0x06B9}, {24, 0, 0x06C8},  {24, 78, 0x06BC},
      {0, 10, 0x06CD},  {24, 40, 0x06CD}, {10, 0, 0x06BA},  {10, 39, 0x06BA},
      {22, 78, 0x06BA}, {20, 39, 0x0700}, {23, 39, 0x0700}, {10, 20, 0x0700},
  };
  for (const auto& c : cells) {
    EXPECT_EQ(s.console.cell(c.row, c.column), c.word) << c.row << "," << c.column;
  }
  clear_status_area(s.console, s.app.store);
  EXPECT_EQ(s.console.cell(21, 0), 0x06BA);
  EXPECT_EQ(s.console.cell(21, 78), 0x06BA);
}

TEST(Painter, TitleIsCentred) {
  const struct {
    std::string title;
    int column;  // 1-based start
  } cases[] = {
      {"", 40}, {std::string(63, 'T'), 9}, {std::string(16, 'T'), 32}, {"M A I N   M E N U", 32}};
  for (const auto& c : cases) {
    Screen s;
    set_text(s.app.store.title, c.title.c_str());
    show_status(s.console, s.app.store);
    if (c.title.empty()) {
      EXPECT_EQ(s.row(21).substr(1, 77), std::string(77, ' '));
    } else {
      EXPECT_EQ(s.row(21).substr(c.column - 1, c.title.size()), c.title);
      EXPECT_EQ(s.row(21)[c.column - 2], ' ');
    }
  }
}

TEST(Painter, StatusLines) {
  Screen s;
  show_status(s.console, s.app.store);
  EXPECT_EQ(s.row(23).substr(5, 30), "VELMARIX.EXE 1.0  Menu Program");
  EXPECT_EQ(s.row(23).substr(77), "   ");  // the banner ends inside the area
  EXPECT_EQ(
      s.row(24).substr(3, 73),
      "\x18 \x19 \x1a \x1b HOME END ESC ENTER Delete Insert Edit Colors MenuCfg Quit SaveScr");
  EXPECT_EQ(s.attribute_at(23, 3), 0x07);
  EXPECT_EQ(s.console.text_attribute(), 0x07);
  EXPECT_EQ(s.console.cursor_x(), 77);
  EXPECT_EQ(s.console.cursor_y(), 24);
}

TEST(Painter, ListsHighlightTheSelection) {
  Screen s;
  test::add_menu(s.app.store, "Tools", {"Editor", "Shell"});
  test::add_menu(s.app.store, "Games");
  draw_lists(s.console, s.app.store, 0, -1);
  EXPECT_EQ(s.row(3).substr(5, 5), "Tools");
  EXPECT_EQ(s.row(4).substr(5, 5), "Games");
  EXPECT_EQ(s.row(3).substr(44, 6), "Editor");
  EXPECT_EQ(s.row(4).substr(44, 5), "Shell");
  EXPECT_EQ(s.console.cell(2, 4), 0x6E00);   // highlighted bar, blank
  EXPECT_EQ(s.attribute_at(2, 5), 0x6E);     // its name
  EXPECT_EQ(s.console.cell(3, 35), 0x0F00);  // plain bar
  EXPECT_EQ(s.console.cell(2, 43), 0x0F00);  // no entry highlighted
  EXPECT_EQ(s.console.cell(17, 74), 0x0F00);
  draw_lists(s.console, s.app.store, 1, 0);
  EXPECT_EQ(s.console.cell(3, 4), 0x6E00);
  EXPECT_EQ(s.console.cell(2, 43), 0x6E00);
  EXPECT_EQ(s.row(3).substr(44, 6), "      ");  // Games has no entries
}

// The mark after a protected name stays within the entry bar, also after
// the longest name and one that holds a line break; menus and unprotected
// entries are never marked, nor anything while the mark is hidden.
TEST(Painter, ProtectedMarkStaysInTheEntryBar) {
  Screen s;
  const std::string longest(29, 'L');
  test::add_menu(s.app.store, "Tools", {longest, "Open", "Break\nHere"});
  set_text(s.app.store.items[0][0].protected_, "y");
  set_text(s.app.store.items[0][2].protected_, "Y");
  fill_screen(s.console, s.app.store);
  draw_frame(s.console, s.app.store);
  draw_lists(s.console, s.app.store, 0, 0, ProtectedMark::shown);
  EXPECT_EQ(s.row(3).substr(44, 31), longest + " *");
  EXPECT_EQ(s.row(3).substr(75), "   \xBA ");      // the frame untouched
  EXPECT_EQ(s.attribute_at(2, 74), 0x6E);          // in the highlighted bar's colours
  EXPECT_EQ(s.console.cell(4, 55), 0x0F00 | '*');  // by the length, not the cursor
  EXPECT_EQ(s.row(4).substr(44, 31), "Open" + std::string(27, ' '));
  EXPECT_EQ(s.row(3).substr(5, 31), "Tools" + std::string(26, ' '));
  Screen hidden;
  test::add_menu(hidden.app.store, "Tools", {longest});
  set_text(hidden.app.store.items[0][0].protected_, "y");
  draw_lists(hidden.console, hidden.app.store, 0, 0);
  EXPECT_EQ(hidden.row(3).substr(44, 31), longest + "  ");
}

TEST(Console, PutCharControlsWrapAndScroll) {
  Screen s;
  s.console.set_text_attribute(0x1F);
  s.console.move_cursor(80, 25);
  s.console.put_char('A');  // last cell: wraps past the bottom and scrolls
  EXPECT_EQ(s.console.cell(23, 79), 0x1F41);
  EXPECT_EQ(s.console.cell(24, 0), 0x1F20);
  EXPECT_EQ(s.console.cursor_x(), 1);
  EXPECT_EQ(s.console.cursor_y(), 25);
  s.console.move_cursor(1, 1);
  s.console.put_text("ab\b\x07");
  EXPECT_EQ(s.console.cursor_x(), 2);
  EXPECT_EQ(s.backend.bells(), 1);
  s.console.put_text("\r\x18\n");
  EXPECT_EQ(s.console.cell(0, 0), 0x1F18);
  EXPECT_EQ(s.console.cursor_y(), 2);
  s.console.move_cursor(0, 5);  // ignored
  s.console.move_cursor(81, 5);
  EXPECT_EQ(s.console.cursor_y(), 2);
}

}  // namespace
}  // namespace vx
