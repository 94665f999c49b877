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
    EXPECT_FALSE(run_command(s.app, sel, c.key));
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

class ProgramRun : public test::ProgramTest {};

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
// nothing saves the file it read byte for byte; only a field without any
// terminator gets one.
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

  // A field with no terminator at all is the one that changes.
  std::fill(std::begin(store.config_password), std::end(store.config_password), 'k');
  save_data(store);
  Bytes expected = read_bytes(kDataFileName);
  expected[88 + 15] = 0;
  backend.push_seconds(1);
  keys({key::kEsc});
  run();
  ASSERT_TRUE(ended);
  EXPECT_EQ(read_bytes(kDataFileName), expected);
}

TEST_F(ProgramRun, FirstScreenShowsFrameStatusAndClock) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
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

TEST_F(ProgramRun, KeysTypedAheadAreDiscarded) {
  HeadlessBackend early{1700000000};
  Console con{early};
  early.push_key(key::kEsc);  // typed before the menu was up
  early.push_seconds(2);
  try {
    run_menu(con, *parse_invocation({"\xFE"}));
    FAIL() << "the early Esc quit";
  } catch (const HeadlessBackend::ScriptEnded&) {
  }
  EXPECT_FALSE(exists("batch.bat"));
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
  // Wrong case, too short, too long; then the script ends while typing.
  keys({key::kEnter, key::kEnter});
  text("ABC");
  keys({key::kEnter, key::kEnter});
  text("ab");
  keys({key::kEnter, key::kEnter});
  text("abcd");
  keys({key::kEnter, key::kEnter});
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
  keys({key::kEnter, 'C'});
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
  std::filesystem::create_directory("batch.bat");  // cannot be replaced, even by root
  keys({key::kEsc});                               // the script then ends at the message's key wait
  run();
  EXPECT_FALSE(ended);
  EXPECT_EQ(row(21).substr(19, 35), "Error in creating file \"batch.bat\"!");
}

}  // namespace
}  // namespace vx
