// The main loop's key table, launches, the idle time and the whole program
// from start-up to shutdown.
#include "shell/main_loop.h"

#include <gtest/gtest.h>

#include "program_fixture.h"

namespace vx {
namespace {

using test::add_menu;

TEST(Invocation, CommandLineForms) {
  struct Case {
    std::vector<std::string> args;
    bool valid;
    bool mono;
    int menu, item;
  } cases[] = {
      {{}, false, false, 0, -1},
      {{"x"}, false, false, 0, -1},
      {{""}, false, false, 0, -1},
      {{"\xFE"}, true, false, 0, -1},
      {{"\xFDrest"}, true, true, 0, -1},
      {{"\xFD", "\xB5"}, true, true, 0, -1},
      {{"\xFE", "\xB0", "\xAF"}, true, false, 0, -1},
      {{"\xFE", "\xBF", "\xBF"}, true, false, 15, 15},
      {{"\xFE", "\xB3xyz", "\xB1"}, true, false, 3, 1},
      {{"\xFE", "\xAF", "\xB0"}, false, false, 0, -1},
      {{"\xFE", "\xC0", "\xB0"}, false, false, 0, -1},
      {{"\xFE", "\xB0", "\xC0"}, false, false, 0, -1},
      {{"\xFE", "", "\xB0"}, false, false, 0, -1},
      {{"\xFE", "\xB2", "\xB2", "\xB2"}, true, false, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(test::argument_bytes(c.args));
    auto invocation = parse_invocation(c.args);
    ASSERT_EQ(invocation.has_value(), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(invocation->mono, c.mono);
    EXPECT_EQ(invocation->selection.menu_index, c.menu);
    EXPECT_EQ(invocation->selection.item_index, c.item);
  }
}

// Navigation on a store of three menus; the middle one has two entries.
TEST(MainLoop, NavigationKeyTable) {
  struct Case {
    int menu, item;
    KeyCode key;
    int want_menu, want_item;
    int bells;
  } cases[] = {
      {0, -1, key::kDown, 1, -1, 0},  {2, -1, key::kDown, 3, -1, 0}, {3, -1, key::kDown, 3, -1, 0},
      {0, -1, key::kUp, 0, -1, 0},    {2, -1, key::kUp, 1, -1, 0},   {2, -1, key::kHome, 0, -1, 0},
      {0, -1, key::kEnd, 2, -1, 0},   {1, -1, key::kEnter, 1, 0, 0}, {0, -1, key::kRight, 0, 0, 0},
      {3, -1, key::kEnter, 3, -1, 0}, {1, -1, key::kLeft, 1, -1, 0}, {1, 0, key::kDown, 1, 1, 0},
      {1, 1, key::kDown, 1, 2, 0},    {1, 2, key::kDown, 1, 2, 0},   {1, 0, key::kUp, 1, 0, 0},
      {1, 2, key::kHome, 1, 0, 0},    {1, 0, key::kEnd, 1, 1, 0},    {0, 0, key::kEnd, 0, 0, 0},
      {1, 1, key::kLeft, 1, -1, 0},   {1, 1, key::kEsc, 1, -1, 0},   {1, 1, 'q', 1, -1, 0},
      {1, 1, 'Q', 1, -1, 0},          {1, 2, key::kEnter, 1, 2, 0},  {0, -1, key::kF9, 0, -1, 1},
      {0, -1, 'x', 0, -1, 1},         {1, 0, key::kTab, 1, 0, 1},    {0, -1, 0x4900, 0, -1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.menu << "," << c.item << " key " << std::hex << c.key);
    test::Screen s;
    add_menu(s.app.store, "A");
    add_menu(s.app.store, "B", {"b0", "b1"});
    add_menu(s.app.store, "C");
    Selection sel{static_cast<std::int8_t>(c.menu), static_cast<std::int8_t>(c.item)};
    EXPECT_FALSE(run_command(s.app, sel, c.key).end);
    EXPECT_EQ(sel.menu_index, c.want_menu);
    EXPECT_EQ(sel.item_index, c.want_item);
    EXPECT_EQ(s.backend.bells(), c.bells);
  }
}

TEST(MainLoop, SixteenMenusAndEntriesStopAtTheLastSlot) {
  test::Screen s;
  std::vector<std::string> sixteen(16, "e");
  for (int m = 0; m < 16; ++m)
    add_menu(s.app.store, "m", m == 15 ? sixteen : std::vector<std::string>{});
  Selection sel{15, -1};
  run_command(s.app, sel, key::kDown);
  EXPECT_EQ(sel.menu_index, 15);
  sel.item_index = 15;
  run_command(s.app, sel, key::kDown);
  EXPECT_EQ(sel.item_index, 15);
}

TEST(MainLoop, EmptyStore) {
  test::Screen s;
  Selection sel;
  for (KeyCode k : {key::kEnter, key::kDown, key::kEnd, key::kRight}) run_command(s.app, sel, k);
  EXPECT_EQ(sel.menu_index, 0);
  EXPECT_EQ(sel.item_index, -1);
  EXPECT_EQ(s.backend.bells(), 0);
}

TEST(MainLoop, CommandTableHas24KeysMatchedWhole) {
  EXPECT_EQ(command_for(key::kF9), Command::none);  // not C
  EXPECT_EQ(command_for('C'), Command::colours);
  EXPECT_EQ(command_for(0x1C0D), Command::none);
  int found = 0;
  for (int k = 0; k < 0x10000; ++k) found += command_for(static_cast<KeyCode>(k)) != Command::none;
  EXPECT_EQ(found, 24);
}

// Alt codes lie apart from the command keys, so Alt with a key rings the
// bell wherever the key alone is a command.
TEST(MainLoop, NoAltKeyIsACommand) {
  for (int scan = 0; scan < 0x100; ++scan) {
    const std::optional<KeyCode> alt = key::alt_code(static_cast<std::uint16_t>(scan));
    if (alt) {
      EXPECT_EQ(command_for(*alt), Command::none) << std::hex << *alt;
    }
  }
}

MouseEvent at(MouseEvent::Kind kind, int row, int column) {
  return MouseEvent{kind, row, column};
}
constexpr MouseEvent::Kind kClick = MouseEvent::Kind::click;
constexpr MouseEvent::Kind kDouble = MouseEvent::Kind::double_click;
constexpr MouseEvent::Kind kWheelUp = MouseEvent::Kind::wheel_up;
constexpr MouseEvent::Kind kWheelDown = MouseEvent::Kind::wheel_down;

// The mouse on the store of NavigationKeyTable: menus A, B (b0, b1), C. Menu
// bars are grid rows 2-17, columns 4-35; entry bars columns 43-74.
TEST(MainLoop, MouseTable) {
  struct Case {
    const char* name;
    int menu, item;
    MouseEvent event;
    int want_menu, want_item;
  } cases[] = {
      {"click a menu", 0, -1, at(kClick, 3, 10), 1, -1},
      {"click a menu's left end", 0, -1, at(kClick, 4, 4), 2, -1},
      {"click a menu's right end", 0, -1, at(kClick, 4, 35), 2, -1},
      {"click the empty slot after the last menu", 0, -1, at(kClick, 5, 20), 3, -1},
      {"click a slot beyond it", 0, -1, at(kClick, 6, 20), 0, -1},
      {"click the last slot", 0, -1, at(kClick, 17, 20), 0, -1},
      {"click a menu from the entries", 1, 1, at(kClick, 2, 20), 0, -1},
      {"click the highlighted menu from the entries", 1, 1, at(kClick, 3, 20), 1, -1},
      {"click the highlighted menu opens it", 1, -1, at(kClick, 3, 20), 1, 0},
      {"click the highlighted empty menu slot", 3, -1, at(kClick, 5, 20), 3, -1},
      {"double click a menu opens it", 0, -1, at(kDouble, 3, 20), 1, 0},
      {"double click a menu without entries", 0, -1, at(kDouble, 4, 20), 2, 0},
      {"double click the empty menu slot", 0, -1, at(kDouble, 5, 20), 3, -1},
      {"click an entry", 1, -1, at(kClick, 3, 43), 1, 1},
      {"click an entry's right end", 1, 0, at(kClick, 3, 74), 1, 1},
      {"click the empty slot after the last entry", 1, -1, at(kClick, 4, 60), 1, 2},
      {"click an entry slot beyond it", 1, -1, at(kClick, 5, 60), 1, -1},
      {"click an entry slot of a menu without entries", 0, -1, at(kClick, 2, 60), 0, 0},
      {"click an entry slot of the empty menu slot", 3, -1, at(kClick, 2, 60), 3, -1},
      {"click the highlighted empty entry slot", 1, 2, at(kClick, 4, 60), 1, 2},
      {"double click the empty entry slot", 1, -1, at(kDouble, 4, 60), 1, 2},
      {"click the frame", 1, 0, at(kClick, 0, 0), 1, 0},
      {"click between the columns", 1, 0, at(kClick, 3, 39), 1, 0},
      {"click left of the menu bars", 1, -1, at(kClick, 2, 3), 1, -1},
      {"click between the bars", 1, -1, at(kClick, 2, 36), 1, -1},
      {"click left of the entry bars", 1, -1, at(kClick, 2, 42), 1, -1},
      {"click right of the entry bars", 1, -1, at(kClick, 2, 75), 1, -1},
      {"click above the bars", 1, -1, at(kClick, 1, 20), 1, -1},
      {"click below the bars", 1, -1, at(kClick, 18, 20), 1, -1},
      {"click the status area", 1, -1, at(kClick, 22, 20), 1, -1},
      {"wheel down in the menus", 0, -1, at(kWheelDown, 3, 60), 1, -1},
      {"wheel up in the menus", 2, -1, at(kWheelUp, 20, 0), 1, -1},
      {"wheel down in the entries", 1, 0, at(kWheelDown, 3, 10), 1, 1},
      {"wheel up in the entries", 1, 1, at(kWheelUp, 3, 10), 1, 0},
      {"wheel down stops on the empty entry slot", 1, 2, at(kWheelDown, 3, 10), 1, 2},
      {"wheel up stops on the first menu", 0, -1, at(kWheelUp, 3, 10), 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::Screen s;
    add_menu(s.app.store, "A");
    add_menu(s.app.store, "B", {"b0", "b1"});
    add_menu(s.app.store, "C");
    Selection sel{static_cast<std::int8_t>(c.menu), static_cast<std::int8_t>(c.item)};
    EXPECT_FALSE(run_mouse(s.app, sel, c.event).end);
    EXPECT_EQ(sel.menu_index, c.want_menu);
    EXPECT_EQ(sel.item_index, c.want_item);
    // The mouse never rings the bell, not even where it does nothing.
    EXPECT_EQ(s.backend.bells(), 0);
  }
}

class ProgramRun : public test::ProgramTest {};

// Menus A (a0) and B (b0, b1): A's entries at grid row 2, B's menu bar and
// b1 at row 3.
class MouseRun : public test::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    save_menus(0);
  }
  void save_menus(std::int16_t saver_seconds) {
    MenuStore store = default_store(kColourDefaults);
    add_menu(store, "A", {"a0"});
    add_menu(store, "B", {"b0", "b1"});
    store.saver_seconds = saver_seconds;
    save_data(store);
  }
  void mouse(MouseEvent::Kind kind, int row, int column) {
    backend.push_mouse(at(kind, row, column));
  }
};

TEST_F(MouseRun, ClickingTheHighlightedEntryAgainLaunchesIt) {
  mouse(kClick, 3, 10);  // menu B
  mouse(kClick, 3, 50);  // b1
  run();
  EXPECT_FALSE(ended);
  EXPECT_EQ(attribute_of(console.cell(3, 50)), attribute_of(kColourDefaults.highlight));
  EXPECT_EQ(attribute_of(console.cell(3, 10)), attribute_of(kColourDefaults.highlight));
  EXPECT_EQ(attribute_of(console.cell(2, 50)), attribute_of(kColourDefaults.item));

  backend.push_seconds(1);
  mouse(kClick, 3, 10);
  mouse(kClick, 3, 50);
  mouse(kClick, 3, 50);
  run();
  ASSERT_TRUE(ended);
  EXPECT_NE(script().find("Loading b1"), std::string::npos);
  EXPECT_EQ(backend.bells(), 0);
}

TEST_F(MouseRun, DoubleClickOnAnEntryLaunchesIt) {
  mouse(kDouble, 2, 60);  // a0, from the menu column
  run();
  ASSERT_TRUE(ended);
  EXPECT_NE(script().find("Loading a0"), std::string::npos);
}

TEST_F(MouseRun, WheelMovesTheHighlightInTheFocusedColumn) {
  mouse(kWheelDown, 10, 10);
  keys({key::kEnter});
  mouse(kWheelDown, 10, 10);
  keys({key::kEnter});
  run();
  ASSERT_TRUE(ended);
  EXPECT_NE(script().find("Loading b1"), std::string::npos);
}

// The screen saver starts once the menu has been left alone longer than the
// delay; a mouse event, even one that does nothing, starts the count again.
TEST_F(MouseRun, AMouseEventRestartsTheIdleTime) {
  save_menus(3);
  for (int after_click : {3, 4}) {
    SCOPED_TRACE(after_click);
    std::filesystem::remove("batch.bat");
    HeadlessBackend b{1700000000};
    Console con{b};
    b.push_seconds(3);
    b.push_mouse(at(kClick, 0, 0));  // on the frame
    b.push_seconds(after_click);
    bool done = false;
    try {
      run_menu(con, *parse_invocation({"\xFE"}));
      done = true;
    } catch (const HeadlessBackend::ScriptEnded&) {
    }
    // Six seconds in all would have started it without the click.
    EXPECT_EQ(done, after_click == 4);
    if (done) {
      EXPECT_NE(script().find("Loading Screen Saver"), std::string::npos);
    }
    EXPECT_EQ(b.bells(), 0);
  }
}

// Prompts, forms and the colour screen read keys only: the mouse neither
// answers them nor rings their bell.
TEST_F(MouseRun, PromptsFormsAndTheColourScreenIgnoreTheMouse) {
  const auto every_kind = [this] {
    for (MouseEvent::Kind kind : {kClick, kDouble, kWheelUp, kWheelDown}) mouse(kind, 3, 50);
  };
  // The delete question: the Y after the mouse answers it.
  keys({'d'});
  every_kind();
  keys({'y'});
  // The menu form: the name typed after the mouse is taken.
  keys({'e'});
  every_kind();
  text("X");
  keys({key::kEnter});
  // The colour screen: the mouse changes no colour; F1 does.
  keys({'c'});
  every_kind();
  keys({key::kF1, key::kEsc});
  run();
  EXPECT_FALSE(ended);
  EXPECT_EQ(backend.bells(), 0);
  const MenuStore saved = saved_store();
  EXPECT_EQ(saved.menu_count, 1);
  EXPECT_STREQ(saved.menus[0].name, "BX");
  EXPECT_EQ(saved.text_colour, 0x1700);
  EXPECT_EQ(saved.highlight_colour, kColourDefaults.highlight);
}

// A paste is text for a field: the main loop, prompts and the colour
// screen take none of it as keys, and in a field its line breaks are no Enter.
TEST_F(MouseRun, APasteIsTextInFieldsOnly) {
  backend.push_paste("dy\r");
  keys({'d'});
  backend.push_paste("y");
  keys({'n'});
  keys({'e'});
  backend.push_paste("X\r\nY");
  keys({key::kEnter});
  keys({'c'});
  backend.push_paste("\x1b");
  keys({key::kF1, key::kEsc});
  run();
  EXPECT_FALSE(ended);
  EXPECT_EQ(backend.bells(), 0);
  const MenuStore saved = saved_store();
  EXPECT_EQ(saved.menu_count, 2);
  EXPECT_STREQ(saved.menus[0].name, "AXY");
  EXPECT_EQ(saved.text_colour, 0x1700);
}

TEST_F(MouseRun, ThePasswordPromptIgnoresTheMouse) {
  MenuStore store = saved_store();
  set_text(store.items[0][0].protected_, "y");
  set_text(store.program_password, "pw");
  save_data(store);
  mouse(kDouble, 2, 60);  // a0: asks for the password
  text("p");
  mouse(kClick, 3, 10);
  mouse(kDouble, 3, 50);
  text("w");
  keys({key::kEnter});
  run();
  ASSERT_TRUE(ended);
  EXPECT_NE(script().find("Loading a0"), std::string::npos);
  EXPECT_EQ(backend.bells(), 0);
}

// Keys typed and clicks made while the menu starts are dropped: either
// (the double click on an entry, the Esc that quits) would act.
TEST_F(ProgramRun, KeysAndClicksMadeBeforeTheMenuIsUpAreDiscarded) {
  HeadlessBackend early{1700000000};
  Console con{early};
  early.push_mouse(at(kDouble, 2, 60));
  early.push_key(key::kEsc);
  early.push_seconds(2);
  MenuStore store = default_store(kColourDefaults);
  add_menu(store, "A", {"a0"});
  save_data(store);
  try {
    run_menu(con, *parse_invocation({"\xFE"}));
    FAIL() << "an early click or key was taken";
  } catch (const HeadlessBackend::ScriptEnded&) {
  }
  EXPECT_FALSE(exists("batch.bat"));
}

TEST_F(ProgramRun, QuitFromAFreshFolderWritesBothFiles) {
  keys({key::kEsc});
  run();
  ASSERT_TRUE(ended);
  EXPECT_EQ(script(), "@echo off\r\ncls\r\necho Loading Exit to Dos . . .\r\nc:\r\ncd \\\r\ncls");
  EXPECT_EQ(read_bytes(kDataFileName).size(), 319u);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(row(r).substr(0, 79), std::string(79, ' ')) << r;
  EXPECT_TRUE(console.cursor_visible());
}

// Fields keep the bytes behind their terminator, so a run that changes
// nothing leaves the file it read byte for byte, a field without any
// terminator too.
TEST_F(ProgramRun, ARunThatChangesNothingSavesTheFileUnchanged) {
  MenuStore store = default_store(kColourDefaults);
  test::add_menu(store, "Menu", {"Entry"});
  store.title[63] = 'T';
  store.title[40] = 'x';
  store.program_password[15] = 'P';
  store.military_time[1] = 'm';
  store.reset_highlight[1] = 'r';
  store.exit_entry.arguments[1] = 'a';
  store.menus[0].name[29] = 'M';
  ProgramEntry& entry = store.items[0][0];
  entry.name[29] = 'N';
  entry.directory[31] = 'd';
  entry.execute[31] = 'e';
  entry.protected_[1] = 'p';
  save_data(store);
  const Bytes before = read_bytes(kDataFileName);
  keys({key::kEsc});
  run();
  ASSERT_TRUE(ended);
  EXPECT_EQ(read_bytes(kDataFileName), before);

  // A field with no terminator at all is mended in memory only: the file is
  // not written again for that alone.
  std::fill(std::begin(store.config_password), std::end(store.config_password), 'k');
  save_data(store);
  const Bytes unterminated = read_bytes(kDataFileName);
  backend.push_seconds(1);
  keys({key::kEsc});
  run();
  ASSERT_TRUE(ended);
  EXPECT_EQ(read_bytes(kDataFileName), unterminated);
}

TEST_F(ProgramRun, FirstScreenShowsFrameStatusAndClock) {
  test::use_utc();
  run();
  EXPECT_FALSE(ended);
  EXPECT_FALSE(exists(kDataFileName));  // nothing written unless through a launch
  EXPECT_EQ(row(1)[0], '\xC9');
  EXPECT_EQ(row(21).substr(31, 17), "M A I N   M E N U");
  // 1700000000 is Tuesday, November 14, 2023 22:13:20 UTC; one second passed.
  EXPECT_EQ(row(22).substr(9, 13), "Good evening!");
  EXPECT_EQ(row(22).substr(29, 29), "Tuesday, November 14, 2023   ");
  EXPECT_EQ(row(22).substr(61, 11), "10:13:21 PM");
  EXPECT_FALSE(console.cursor_visible());
}

TEST_F(ProgramRun, LaunchReturnsToTheSameHighlight) {
  MenuStore store = default_store(kColourDefaults);
  add_menu(store, "A");
  add_menu(store, "B");
  add_menu(store, "C", {"c0", "c1"});
  set_text(store.items[2][1].return_to_menu, "y");
  save_data(store);
  keys({key::kDown, key::kDown, key::kEnter, key::kDown, key::kEnter});
  run();
  ASSERT_TRUE(ended);
  std::string s = script();
  EXPECT_EQ(s.substr(s.size() - 5), "m \xB2 \xB1");
  EXPECT_NE(s.find("echo Loading c1 . . .\r\n"), std::string::npos);
}

TEST_F(ProgramRun, PositionCharactersSelectTheStart) {
  MenuStore store = default_store(kColourDefaults);
  add_menu(store, "A", {"a0"});
  add_menu(store, "B", {"b0", "b1"});
  save_data(store);
  keys({key::kEnter});
  run({"\xFE", "\xB1", "\xB1"});
  ASSERT_TRUE(ended);
  EXPECT_NE(script().find("Loading b1"), std::string::npos);
}

TEST_F(ProgramRun, QuitUsesPositionZeroAndMinusOne) {
  MenuStore store = default_store(kColourDefaults);
  add_menu(store, "A");
  add_menu(store, "B", {"b0"});
  set_text(store.exit_entry.return_to_menu, "y");
  save_data(store);
  keys({'q', 'q'});  // back to the menu column, then quit
  run({"\xFE", "\xB1", "\xB0"});
  ASSERT_TRUE(ended);
  std::string s = script();
  EXPECT_EQ(s.substr(s.size() - 5), "m \xB0 \xAF");
  EXPECT_NE(s.find("Loading Exit to Dos"), std::string::npos);
}

TEST_F(ProgramRun, IdleTimeStartsTheScreenSaverStrictlyAfterTheDelay) {
  for (int waited : {4, 5}) {
    SCOPED_TRACE(waited);
    MenuStore store = default_store(kColourDefaults);
    store.saver_seconds = 3;
    save_data(store);
    std::filesystem::remove("batch.bat");
    HeadlessBackend b{1700000000};
    Console con{b};
    b.push_seconds(waited);
    bool done = false;
    try {
      run_menu(con, *parse_invocation({"\xFE", "\xB0", "\xAF"}));
      done = true;
    } catch (const HeadlessBackend::ScriptEnded&) {
    }
    // With a delay of 3 the saver starts once the seconds count has moved 4.
    EXPECT_EQ(done, waited >= 4);
    if (done) {
      EXPECT_NE(script().find("Loading Screen Saver"), std::string::npos);
    }
  }
}

TEST_F(ProgramRun, SaverDelayZeroNeverStartsByItself) {
  backend.push_seconds(100000);
  run();
  EXPECT_FALSE(ended);
  EXPECT_FALSE(exists("batch.bat"));
}

TEST_F(ProgramRun, ProtectedEntryAsksForTheProgramPassword) {
  MenuStore store = default_store(kColourDefaults);
  add_menu(store, "A", {"secret"});
  set_text(store.items[0][0].protected_, "y");
  set_text(store.program_password, "abc");
  save_data(store);
  // Wrong case, too short, too long, each followed by its wait; then the
  // script ends while typing.
  keys({key::kEnter, key::kEnter});
  text("ABC");
  keys({key::kEnter});
  backend.push_seconds(1);
  keys({key::kEnter});
  text("ab");
  keys({key::kEnter});
  backend.push_seconds(2);
  keys({key::kEnter});
  text("abcd");
  keys({key::kEnter});
  backend.push_seconds(4);
  keys({key::kEnter});
  text("ab");
  run();
  EXPECT_FALSE(ended);
  EXPECT_FALSE(exists("batch.bat"));
  EXPECT_EQ(row(22).substr(24, 20), "secret is protected.");
  EXPECT_EQ(row(23).substr(19, 15), "Type password: ");
  // Typed blind: the answer's cells are attribute 0.
  EXPECT_EQ(console.cell(22, 34), 0x0061);
  EXPECT_EQ(console.cell(22, 35), 0x0062);

  backend.push_seconds(1);
  keys({key::kEnter});
  text("abc");
  keys({key::kEnter});
  run({"\xFE", "\xB0", "\xB0"});
  EXPECT_TRUE(ended);
  EXPECT_NE(script().find("Loading secret"), std::string::npos);
}

TEST_F(ProgramRun, ProtectedScreenSaverAsksOnIdleToo) {
  MenuStore store = default_store(kColourDefaults);
  store.saver_seconds = 2;
  set_text(store.saver_entry.protected_, "Y");
  set_text(store.program_password, "pw");
  save_data(store);
  backend.push_seconds(3);
  text("no");
  keys({key::kEnter});
  backend.push_seconds(1);
  run();
  EXPECT_FALSE(ended);
  EXPECT_FALSE(exists("batch.bat"));
  EXPECT_EQ(row(21).substr(31, 17), "M A I N   M E N U");  // status repainted
}

TEST_F(ProgramRun, ConfigurationGateOpensOnceUntilTheProgramEnds) {
  save_config_password("cfg");
  keys({'c'});
  text("bad");
  keys({key::kEnter});
  backend.push_seconds(1);
  keys({'C'});
  text("cfg");
  keys({key::kEnter, key::kF1, key::kEsc, 'c', key::kF1, key::kEsc, key::kEsc});
  run();
  ASSERT_TRUE(ended);
  EXPECT_EQ(saved_store().text_colour, 0x2700);
}

TEST_F(ProgramRun, EmptyConfigPasswordLeavesTheMessageUntilRepaint) {
  keys({'c'});
  run();
  EXPECT_FALSE(ended);
  EXPECT_EQ(row(22).substr(7, 62),
            "Use F1-F8 to configure colors, F9 for defaults, ESC when done.");
}

TEST_F(ProgramRun, AScriptThatCannotBeWrittenIsReportedAndTheMenuGoesOn) {
  MenuStore store = default_store(kColourDefaults);
  add_menu(store, "A", {"a0"});
  save_data(store);
  std::filesystem::create_directory("batch.bat");  // cannot be replaced, even by root
  keys({key::kEnter, key::kEnter, 'k', key::kDown});
  run();  // the script ends in the main loop: the menu went on
  EXPECT_FALSE(ended);
  EXPECT_EQ(row(22).find("Good"), 9u) << "the clock line is back";
  EXPECT_TRUE(backend.script_done());
}

// Quit always ends the menu once the Exit to Dos entry's password check has
// passed: when its script cannot be written (a full disk) or its entry
// cannot be started (a damaged file), the menu says so, waits for a key and
// ends with status 3, which tells m that the session is over.
TEST_F(ProgramRun, QuitEndsTheMenuEvenWhenExitToDosCannotBeStarted) {
  const struct {
    const char* what;
    bool damaged;
    const char* message;
  } cases[] = {
      {"no room for the script", false, "Error in creating file \"batch.bat\"!"},
      {"a line break in the entry", true, "This entry holds a line break and cannot be started."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all("batch.bat");
    MenuStore store = default_store(kColourDefaults);
    set_text(store.program_password, "pw");
    set_text(store.exit_entry.protected_, "y");
    if (c.damaged) {
      set_text(store.exit_entry.execute, "cls\nsh");
    } else {
      std::filesystem::create_directory("batch.bat");
    }
    save_data(store);
    // A wrong password keeps the menu; the right one ends it.
    backend.push_seconds(1);  // past the start-up's discarding of keys typed ahead
    keys({key::kEsc});
    text("no");
    keys({key::kEnter});
    backend.push_seconds(1);
    keys({key::kEsc});
    text("pw");
    keys({key::kEnter});
    backend.push_key('k');
    run();
    ASSERT_TRUE(ended);
    EXPECT_EQ(status, kQuitWithoutScriptStatus);
    EXPECT_TRUE(backend.script_done());
    EXPECT_FALSE(std::filesystem::is_regular_file("batch.bat"));
  }
  // The message and its consequence stand until the key.
  MenuStore store = default_store(kColourDefaults);
  set_text(store.exit_entry.name, "Leave\n");
  save_data(store);
  backend.push_seconds(1);
  keys({key::kEsc});
  run();
  EXPECT_FALSE(ended);
  EXPECT_NE(row(21).find("This entry holds a line break and cannot be started."),
            std::string::npos);
  EXPECT_NE(row(22).find("The menu ends without it."), std::string::npos);
}

}  // namespace
}  // namespace vx
