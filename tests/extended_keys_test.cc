// The extended keys (keys = extended): the find line and the keys screen,
// and the classic keys left as they were without them.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "program_fixture.h"
#include "screen/painter.h"
#include "shell/find_line.h"
#include "shell/keys_screen.h"
#include "shell/main_loop.h"
#include "types/keys.h"

namespace vx {
namespace {

using test::add_menu;

// Menus whose names hold "mail" in an entry of the first, the second menu
// itself and its first entry, and an entry of the third; "Café" (é is 0x82
// in the code page) with accented entries.
void add_find_menus(MenuStore& store) {
  add_menu(store, "Work", {"Editor", "Mail"});
  add_menu(store, "Mail tools", {"Mailbox", "Address book"});
  add_menu(store, "Games", {"Solitaire", "E-MAIL chess"});
  add_menu(store, "Caf\x82", {"Cr\x8Ame br\x96l\x82\x65", "\xA5\x61nd\xA3"});
}

// A screen drawn as the main loop draws it, with the extended keys on.
struct FindScreen : test::Screen {
  Selection sel{};
  FindScreen() {
    add_find_menus(app.store);
    app.extended_keys = true;
    fill_screen(console, app.store);
    draw_frame(console, app.store);
    show_status(console, app.store);
  }
  // Each key through the main loop's dispatch, as typed, and what it asks
  // of the loop carried out.
  void type(const std::string& text) {
    for (unsigned char c : text) press(c);
  }
  void press(KeyCode key) { carry_out(app, sel, run_command(app, sel, key)); }
  bool key_help_shown() const { return row(24).find("HOME END ESC ENTER") != std::string::npos; }
  // Columns 4-76 (1-based), where the line is drawn.
  std::string find_row() const { return row(kFindRow).substr(3, 73); }
  bool at(int menu, int item) const { return sel.menu_index == menu && sel.item_index == item; }
};

std::string pad(std::string left, const std::string& right) {
  left.resize(73 - right.size(), ' ');
  return left + right;
}

TEST(FindLine, MatchesInMenuOrderEachMenuBeforeItsEntries) {
  MenuStore store = default_store(kColourDefaults);
  add_find_menus(store);
  struct Case {
    const char* text;
    std::vector<std::pair<int, int>> want;
  } cases[] = {
      {"mail", {{0, 1}, {1, -1}, {1, 0}, {2, 1}}},
      {"MaIl", {{0, 1}, {1, -1}, {1, 0}, {2, 1}}},
      {"box", {{1, 0}}},
      {"cafe", {{3, -1}}},         // é found by e
      {"caf\x90", {{3, -1}}},      // and by É
      {"\x82\x64it", {{0, 0}}},    // an accented letter typed finds the plain one
      {"creme brulee", {{3, 0}}},  // ê and û
      {"nand", {{3, 1}}},          // Ñ by n, and ú
      {"l ", {{1, -1}, {2, 1}}},   // a blank is a character like the others
      {"", {}},
      {"mailx", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::pair<int, int>> got;
    for (const Selection& s : find_matches(store, c.text))
      got.emplace_back(s.menu_index, s.item_index);
    EXPECT_EQ(got, c.want);
  }
}

TEST(FindLine, TypingNarrowsAndDownUpAndF3StepRoundTheMatches) {
  FindScreen s;
  s.sel = Selection{2, 0};
  s.press('/');
  EXPECT_TRUE(s.app.find.open);
  EXPECT_EQ(s.find_row(), pad("Find:", ""));
  EXPECT_TRUE(s.console.cursor_visible());
  s.type("m");
  EXPECT_TRUE(s.at(0, 1));  // "Mail" before "Games" and "Caf\x82"
  s.type("AIL");
  EXPECT_TRUE(s.at(0, 1));
  EXPECT_EQ(s.find_row(), pad("Find: mAIL", "1 of 4"));
  EXPECT_EQ(s.console.cursor_x(), 4 + 10);
  EXPECT_EQ(s.console.cursor_y(), kFindRow);
  struct Step {
    KeyCode key;
    int menu, item;
    const char* count;
  } steps[] = {
      {key::kDown, 1, -1, "2 of 4"}, {key::kF3, 1, 0, "3 of 4"}, {key::kDown, 2, 1, "4 of 4"},
      {key::kDown, 0, 1, "1 of 4"},  {key::kUp, 2, 1, "4 of 4"}, {key::kUp, 1, 0, "3 of 4"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.count);
    s.press(step.key);
    EXPECT_TRUE(s.at(step.menu, step.item));
    EXPECT_EQ(s.find_row(), pad("Find: mAIL", step.count));
  }
  EXPECT_EQ(s.backend.bells(), 0);

  // Enter leaves the line with the highlight where it is, and the key help
  // comes back.
  s.press(key::kEnter);
  EXPECT_FALSE(s.app.find.open);
  EXPECT_TRUE(s.at(1, 0));
  EXPECT_FALSE(s.console.cursor_visible());
  EXPECT_TRUE(s.key_help_shown());
}

TEST(FindLine, EscPutsTheHighlightBack) {
  for (KeyCode open : {KeyCode{'/'}, key::kF3}) {
    FindScreen s;
    s.sel = Selection{3, 1};
    s.press(open);
    s.type("mail");
    s.press(key::kDown);
    EXPECT_TRUE(s.at(1, -1));
    s.press(key::kEsc);
    EXPECT_FALSE(s.app.find.open);
    EXPECT_TRUE(s.at(3, 1));
    EXPECT_TRUE(s.key_help_shown());
    // The keys are the lists' again.
    s.press(key::kUp);
    EXPECT_TRUE(s.at(3, 0));
  }
}

TEST(FindLine, NoMatchRingsOnceAndKeepsTheTextForBackspace) {
  FindScreen s;
  s.press('/');
  s.type("mail");
  s.press(key::kDown);  // 2 of 4: the menu "Mail tools"
  s.type("x");
  EXPECT_EQ(s.backend.bells(), 1);
  EXPECT_TRUE(s.at(1, -1));  // the highlight stays
  EXPECT_EQ(s.find_row(), pad("Find: mailx", kFindNoMatch));
  s.type("yz");
  s.press(key::kDown);
  s.press(key::kUp);
  EXPECT_EQ(s.backend.bells(), 1);
  EXPECT_EQ(s.find_row(), pad("Find: mailxyz", kFindNoMatch));
  // Backspace keeps the highlight on a match that it is on.
  for (int i = 0; i < 3; ++i) s.press(key::kBackspace);
  EXPECT_EQ(s.find_row(), pad("Find: mail", "2 of 4"));
  EXPECT_TRUE(s.at(1, -1));
  s.press(key::kDown);
  EXPECT_TRUE(s.at(1, 0));
  // A new mismatch rings again; text emptied by Backspace puts the
  // highlight back where it was.
  s.type("q");
  EXPECT_EQ(s.backend.bells(), 2);
  for (int i = 0; i < 5; ++i) s.press(key::kBackspace);
  EXPECT_TRUE(s.at(0, -1));
  EXPECT_EQ(s.find_row(), pad("Find:", ""));
  EXPECT_TRUE(s.app.find.open);
  // Keys that mean nothing here ring; the text stays within a name's length.
  s.press(key::kLeft);
  EXPECT_EQ(s.backend.bells(), 3);
  s.type(std::string(kFindLongest, 'e'));
  EXPECT_EQ(s.backend.bells(), 4);  // no match
  s.type("e");
  EXPECT_EQ(s.backend.bells(), 5);  // too long
  EXPECT_EQ(s.app.find.text.size(), static_cast<std::size_t>(kFindLongest));
}

TEST(FindLine, AClickOnAMatchIsEnterThereAndTheWheelSteps) {
  FindScreen s;
  s.press('/');
  s.type("mail");
  // A click that is no match does nothing: the menu "Work" is none.
  EXPECT_FALSE(run_mouse(s.app, s.sel, MouseEvent{MouseEvent::Kind::click, kFirstBarRow, 10}).end);
  EXPECT_TRUE(s.app.find.open);
  EXPECT_TRUE(s.at(0, 1));
  run_mouse(s.app, s.sel, MouseEvent{MouseEvent::Kind::wheel_down, 10, 10});
  EXPECT_TRUE(s.at(1, -1));
  // The entry column shows the highlighted menu's entries: Mailbox.
  run_mouse(s.app, s.sel, MouseEvent{MouseEvent::Kind::click, kFirstBarRow, 50});
  EXPECT_FALSE(s.app.find.open);
  EXPECT_TRUE(s.at(1, 0));
  EXPECT_EQ(s.backend.bells(), 0);
}

TEST(KeysScreen, ShowsTheKeysAndPutsEveryCellBack) {
  FindScreen s;
  s.sel = Selection{1, 0};
  draw_lists(s.console, s.app.store, 1, 0);
  s.console.move_cursor(7, 9);
  const Grid before = s.console.grid();
  std::vector<std::string> shown;
  s.backend.push_action([&s, &shown] {
    for (int r = 1; r <= kScreenRows; ++r) shown.push_back(s.row(r));
  });
  s.backend.push_key('x');
  s.press(key::kF1);
  ASSERT_EQ(shown.size(), 25u);
  EXPECT_EQ(shown[0].substr(30, 18), kKeysScreenTitle);
  EXPECT_EQ(shown[2].substr(3, 12), "In the lists");
  EXPECT_EQ(shown[11].substr(5, 40), "/ F3, F1           find by a part of a n");
  for (std::size_t i = 0; i < keys_screen_lines().size(); ++i) {
    const KeysLine& line = keys_screen_lines()[i];
    EXPECT_NE(shown[2 + i].find(line.keys), std::string::npos) << line.keys;
  }
  EXPECT_TRUE(s.backend.script_done());
  EXPECT_EQ(s.console.grid(), before);
  EXPECT_EQ(s.console.cursor_x(), 7);
  EXPECT_EQ(s.console.cursor_y(), 9);
  EXPECT_TRUE(s.at(1, 0));
  EXPECT_EQ(s.backend.bells(), 0);

  // From the find line too, which it leaves open.
  s.press('/');
  s.type("mail");
  const Grid finding = s.console.grid();
  s.backend.push_key(key::kEsc);
  s.press(key::kF1);
  EXPECT_EQ(s.console.grid(), finding);
  EXPECT_TRUE(s.app.find.open);
}

#ifdef VELMARIX_MAN_DIR
// velmarix(1) shows the keys screen as it is, line for line.
TEST(KeysScreen, TheManualHoldsTheSameText) {
  std::ifstream manual(VELMARIX_MAN_DIR "/velmarix.1");
  ASSERT_TRUE(manual) << VELMARIX_MAN_DIR "/velmarix.1";
  std::vector<std::string> block;
  bool inside = false;
  for (std::string line; std::getline(manual, line);) {
    if (line == "The keys screen reads:") inside = true;
    if (!inside) continue;
    if (line == ".fi") break;
    if (line.empty() || line[0] == '.' || line == "The keys screen reads:") continue;
    for (std::size_t at; (at = line.find("\\-")) != std::string::npos;) line.erase(at, 1);
    block.push_back(line);
  }
  std::vector<std::string> expected;
  for (const KeysLine& line : keys_screen_lines()) {
    std::string text = line.what == nullptr ? line.keys : "  " + std::string(line.keys);
    if (line.what != nullptr) text += std::string(19 - std::strlen(line.keys), ' ') + line.what;
    expected.push_back(text);
  }
  EXPECT_EQ(block, expected);
}
#endif

// Without keys = extended the new keys ring the bell and change nothing,
// and every other key does what it did.
TEST(ExtendedKeys, ClassicKeysRingForFindAndF1) {
  for (KeyCode k : {KeyCode{'/'}, key::kF1, key::kF3}) {
    SCOPED_TRACE(k);
    FindScreen s;
    s.app.extended_keys = false;
    s.sel = Selection{1, 0};
    const Grid before = s.console.grid();
    EXPECT_FALSE(run_command(s.app, s.sel, k).end);
    EXPECT_EQ(s.backend.bells(), 1);
    EXPECT_FALSE(s.app.find.open);
    EXPECT_TRUE(s.at(1, 0));
    EXPECT_EQ(s.console.grid(), before);
    EXPECT_TRUE(s.backend.script_done());
    EXPECT_EQ(command_for(k), Command::none);
  }
  EXPECT_EQ(command_for('/', true), Command::find);
  EXPECT_EQ(command_for(key::kF3, true), Command::find);
  EXPECT_EQ(command_for(key::kF1, true), Command::keys_screen);
  EXPECT_EQ(command_for('C', true), Command::colours);
}

class FindRun : public test::ProgramTest {
 protected:
  void run_extended() {
    Invocation invocation = *parse_invocation({"\xFE"});
    invocation.preferences.keys = KeySet::extended;
    try {
      status = run_menu(console, invocation);
      ended = true;
    } catch (const HeadlessBackend::ScriptEnded&) {
      ended = false;
    }
  }
};

// A protected entry found and started: Enter closes the line, the second
// Enter asks for the program password.
TEST_F(FindRun, TheSecondEnterStartsTheMatchThroughItsPassword) {
  MenuStore store = default_store(kColourDefaults);
  add_find_menus(store);
  set_text(store.items[2][1].protected_, "Y");
  set_text(store.items[2][1].execute, "mailchess");
  set_text(store.program_password, "pw");
  save_data(store);
  keys({'/'});
  text("e-m");
  keys({key::kEnter});
  run_extended();
  EXPECT_FALSE(ended);
  EXPECT_EQ(attribute_of(console.cell(kFirstBarRow + 1, 50)),
            attribute_of(kColourDefaults.highlight));
  EXPECT_NE(row(24).find("HOME END ESC ENTER"), std::string::npos);

  backend.push_seconds(1);
  keys({'/'});
  text("e-m");
  keys({key::kEnter, key::kEnter});
  run_extended();
  EXPECT_FALSE(ended);
  EXPECT_EQ(row(22).substr(24, 26), "E-MAIL chess is protected.");
  EXPECT_FALSE(exists("batch.bat"));

  backend.push_seconds(1);
  keys({'/'});
  text("e-m");
  keys({key::kEnter, key::kEnter});
  text("pw");
  keys({key::kEnter});
  run_extended();
  ASSERT_TRUE(ended);
  EXPECT_NE(script().find("mailchess"), std::string::npos);
}

// The screen saver that starts while the line is open is no letter of it:
// the line closes as Esc closes it, and the saver starts from where the
// highlight was.
TEST_F(FindRun, TheScreenSaverClosesTheLineAsEscDoes) {
  MenuStore store = default_store(kColourDefaults);
  add_find_menus(store);
  store.saver_seconds = 2;
  set_text(store.saver_entry.return_to_menu, "y");
  save_data(store);
  keys({key::kDown, '/'});
  text("mail");
  backend.push_seconds(3);
  run_extended();
  ASSERT_TRUE(ended);
  EXPECT_NE(script().find("Loading Screen Saver"), std::string::npos);
  // The position the menu comes back to: menu 1, the menu column.
  const std::string s = script();
  EXPECT_EQ(s.substr(s.size() - 5), "m \xB1 \xAF");
}

}  // namespace
}  // namespace vx
