// Insert, Delete and Edit through the main loop, checked in the store and in
// the saved file; and the slot invariants under random key streams.
#include "shell/list_editing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "forms/entry_forms.h"
#include "launch/launch_script.h"
#include "program_fixture.h"
#include "shell/main_loop.h"

namespace vx {
namespace {

using test::add_menu;
using test::entry_names;
using test::menu_names;

template <typename T>
bool all_zero(const T& record) {
  const auto* p = reinterpret_cast<const unsigned char*>(&record);
  return std::all_of(p, p + sizeof record, [](unsigned char b) { return b == 0; });
}

// Slots 0 to count - 1 named and in use, all later slots zero, counts <= 16.
::testing::AssertionResult invariants_hold(const MenuStore& s) {
  if (s.menu_count > kMaxMenus)
    return ::testing::AssertionFailure() << "menu_count " << int{s.menu_count};
  for (int m = 0; m < kMaxMenus; ++m) {
    const MenuEntry& menu = s.menus[m];
    if (m < s.menu_count) {
      if (!named(menu.name)) return ::testing::AssertionFailure() << "menu " << m << " unnamed";
      if (menu.item_count > kMaxItems) return ::testing::AssertionFailure() << "count of " << m;
    } else if (!all_zero(menu)) {
      return ::testing::AssertionFailure() << "menu slot " << m << " not zero";
    }
    for (int k = 0; k < kMaxItems; ++k) {
      bool used = m < s.menu_count && k < menu.item_count;
      if (used && !named(s.items[m][k].name)) {
        return ::testing::AssertionFailure() << "entry " << m << "," << k << " unnamed";
      }
      if (!used && !all_zero(s.items[m][k])) {
        return ::testing::AssertionFailure() << "entry slot " << m << "," << k << " not zero";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Enter through the eight fields of the entry form with these values.
std::vector<KeyCode> form(const std::vector<std::string>& fields) {
  std::vector<KeyCode> keys;
  for (const std::string& f : fields) {
    for (unsigned char c : f) keys.push_back(c);
    keys.push_back(key::kEnter);
  }
  return keys;
}

class ListEditing : public test::ProgramTest {};

TEST_F(ListEditing, BuildAFirstMenuAndEntryFromNothing) {
  text("i");
  text("Tools");
  keys({key::kEnter, key::kEnter, 'I'});
  keys(form({"Lister", "c", "tmp", "ls -l", "n", "y", "y", "n"}));
  keys({key::kEnter});
  run();
  ASSERT_TRUE(ended);
  MenuStore s = saved_store();
  ASSERT_EQ(menu_names(s), std::vector<std::string>{"Tools"});
  ASSERT_EQ(entry_names(s, 0), std::vector<std::string>{"Lister"});
  EXPECT_STREQ(s.items[0][0].execute, "ls -l");
  EXPECT_STREQ(s.items[0][0].directory, "tmp");
  EXPECT_STREQ(s.items[0][0].pause, "y");
  EXPECT_EQ(read_bytes(kDataFileName).size(), 319u + 32 + 104);
  const std::optional<MenuLocation> here = current_location();
  ASSERT_TRUE(here.has_value());
  std::string expected =
      "@echo off\r\ncls\r\necho Loading Lister . . .\r\nc:\r\ncd \\tmp\r\nls -l\r\npause\r\n";
  expected += here->drive;
  expected += ":\r\ncd \\" + here->directory + "\r\nm \xB0 \xB0";
  EXPECT_EQ(script(), expected);
  EXPECT_TRUE(invariants_hold(s));
}

TEST_F(ListEditing, InsertAsksForThePasswordOnceAndARefusalChangesNothing) {
  save_config_password("pw");
  keys({'i'});
  text("no");
  keys({key::kEnter});
  backend.push_seconds(1);  // the wait after a wrong password
  keys({'i'});              // refused: nothing inserted; asks again
  text("pw");
  keys({key::kEnter});
  text("Menu");  // the Edit that Insert goes on into asks nothing
  keys({key::kEnter, key::kInsert});
  text("First");
  keys({key::kEnter, key::kEsc});
  run();
  ASSERT_TRUE(ended);
  EXPECT_EQ(menu_names(saved_store()), (std::vector<std::string>{"First", "Menu"}));
}

TEST_F(ListEditing, InsertInTheMiddleMovesRowsWithTheirMenus) {
  MenuStore store = default_store(kColourDefaults);
  add_menu(store, "A", {"a0"});
  add_menu(store, "B", {"b0", "b1"});
  add_menu(store, "C", {"c0", "c1", "c2", "c3", "c4"});
  save_data(store);
  keys({key::kDown, key::kInsert});
  text("New");
  // Then entry 2 of C (now menu 3): a new blank entry there.
  keys({key::kEnter, key::kDown, key::kDown, key::kEnter, key::kDown, key::kDown, 'i'});
  keys(form({"mid", "", "", "", "", "", "", ""}));
  keys({key::kEsc, key::kEsc});
  run();
  ASSERT_TRUE(ended);
  MenuStore s = saved_store();
  EXPECT_EQ(menu_names(s), (std::vector<std::string>{"A", "New", "B", "C"}));
  EXPECT_EQ(entry_names(s, 0), std::vector<std::string>{"a0"});
  EXPECT_TRUE(entry_names(s, 1).empty());
  EXPECT_EQ(entry_names(s, 2), (std::vector<std::string>{"b0", "b1"}));
  EXPECT_EQ(entry_names(s, 3), (std::vector<std::string>{"c0", "c1", "mid", "c2", "c3", "c4"}));
  EXPECT_TRUE(all_zero(s.items[3][2].drive) && all_zero(s.items[3][2].return_to_menu));
  EXPECT_TRUE(invariants_hold(s));
}

TEST_F(ListEditing, DeleteAsksAndOnlyYesDeletes) {
  MenuStore store = default_store(kColourDefaults);
  add_menu(store, "A", {"a0"});
  add_menu(store, "B", {"b0", "b1"});
  add_menu(store, "C", {"c0"});
  save_data(store);
  // N, an arrow key and Esc cancel; then delete menu B with y; then the only
  // entry of the new menu 1 (C); then the empty slot asks and deletes nothing.
  keys({key::kDown, 'd', 'n', 'D', key::kDown, key::kDelete, key::kEsc});
  keys({key::kDelete, 'y', key::kEnter, 'd', 'Y'});
  keys({key::kLeft, key::kDown, key::kDown, 'd', 'y', key::kUp});
  // Quit, so that the store is saved.
  keys({key::kEsc});
  run();
  ASSERT_TRUE(ended);
  MenuStore s = saved_store();
  EXPECT_EQ(menu_names(s), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(entry_names(s, 0), std::vector<std::string>{"a0"});
  EXPECT_TRUE(entry_names(s, 1).empty());
  EXPECT_TRUE(invariants_hold(s));
}

TEST_F(ListEditing, DeleteResults) {
  struct Case {
    std::vector<KeyCode> keys;
    std::vector<std::string> menus;
    std::vector<std::vector<std::string>> rows;
  } cases[] = {
      {{key::kDown, 'd', 'n', key::kEsc}, {"A", "B", "C"}, {{"a0"}, {"b0", "b1"}, {"c0"}}},
      {{key::kDown, 'd', key::kEnter, 'D', key::kDelete, key::kEsc},
       {"A", "B", "C"},
       {{"a0"}, {"b0", "b1"}, {"c0"}}},
      {{key::kDown, 'd', 'y', key::kEsc}, {"A", "C"}, {{"a0"}, {"c0"}, {}}},
      {{key::kEnd, 'd', 'Y', key::kEsc}, {"A", "B"}, {{"a0"}, {"b0", "b1"}, {}}},
      {{key::kEnd, key::kEnter, 'd', 'y', key::kEsc, key::kEsc},
       {"A", "B", "C"},
       {{"a0"}, {"b0", "b1"}, {}}},
      {{key::kDown, key::kEnter, 'd', 'y', key::kEsc, key::kEsc},
       {"A", "B", "C"},
       {{"a0"}, {"b1"}, {"c0"}}},
      {{key::kEnd, key::kDown, 'd', 'y', key::kEsc},
       {"A", "B", "C"},
       {{"a0"}, {"b0", "b1"}, {"c0"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(test::key_names(c.keys));
    MenuStore store = default_store(kColourDefaults);
    add_menu(store, "A", {"a0"});
    add_menu(store, "B", {"b0", "b1"});
    add_menu(store, "C", {"c0"});
    save_data(store);
    HeadlessBackend b{1700000000};
    Console con{b};
    b.push_seconds(1);
    for (KeyCode k : c.keys) b.push_key(k);
    run_menu(con, *parse_invocation({"\xFE"}));
    MenuStore s = saved_store();
    EXPECT_EQ(menu_names(s), c.menus);
    for (std::size_t m = 0; m < c.rows.size(); ++m)
      EXPECT_EQ(entry_names(s, static_cast<int>(m)), c.rows[m]);
    EXPECT_TRUE(invariants_hold(s));
  }
}

TEST(ListEditingCommands, FullColumnsAndEmptyNames) {
  test::Screen s;
  for (int m = 0; m < 15; ++m) add_menu(s.app.store, test::numbered("m", m));
  Selection sel{0, -1};
  s.backend.push_text("first");
  s.backend.push_key(key::kEnter);
  insert_here(s.app, sel);
  EXPECT_EQ(s.app.store.menu_count, 16);
  EXPECT_STREQ(s.app.store.menus[0].name, "first");
  EXPECT_STREQ(s.app.store.menus[15].name, "m14");
  insert_here(s.app, sel);  // full: nothing, and no key read
  EXPECT_EQ(s.app.store.menu_count, 16);

  // An empty name brings the prompt back until one is typed.
  test::Screen e;
  add_menu(e.app.store, "A");
  Selection first{0, -1};
  e.backend.push_key(key::kBackspace);
  e.backend.push_key(key::kEnter);
  e.backend.push_key(key::kDown);
  e.backend.push_text("Z");
  e.backend.push_key(key::kEnter);
  edit_here(e.app, first);
  EXPECT_STREQ(e.app.store.menus[0].name, "Z");
  EXPECT_TRUE(e.backend.script_done());
  EXPECT_EQ(e.app.store.menu_count, 1);
}

TEST(ListEditingCommands, SlotsBeyondTheEmptyOneAreLeftAlone) {
  test::Screen s;
  add_menu(s.app.store, "A", {"a0"});
  for (Selection sel : {Selection{5, -1}, Selection{0, 4}, Selection{5, 0}}) {
    insert_here(s.app, sel);
    edit_here(s.app, sel);
    s.backend.push_key('y');
    delete_here(s.app, sel);
  }
  EXPECT_TRUE(s.backend.script_done());
  EXPECT_EQ(s.app.store.menu_count, 1);
  EXPECT_EQ(s.app.store.menus[0].item_count, 1);
  EXPECT_TRUE(invariants_hold(s.app.store));
}

TEST(ListEditingCommands, EntryFormFieldsAndCycling) {
  test::Screen s;
  ProgramEntry entry{};
  // Up from the name goes to Arguments; Right from there to the name; Enter
  // walks on; only Enter on Arguments ends the form.
  s.backend.push_key(key::kUp);
  s.backend.push_text("y");
  s.backend.push_key(key::kRight);
  s.backend.push_text("Name");
  s.backend.push_key(key::kDown);
  s.backend.push_text("cc");  // the drive takes one character
  s.backend.push_key(key::kEnter);
  s.backend.push_text(std::string(31, 'd'));
  s.backend.push_key(key::kLeft);
  s.backend.push_key(key::kLeft);
  s.backend.push_key(key::kLeft);  // back to Arguments
  s.backend.push_key(key::kEnter);
  edit_program_entry(s.console, s.app.store, entry);
  EXPECT_STREQ(entry.name, "Name");
  EXPECT_STREQ(entry.drive, "c");
  EXPECT_EQ(std::string(entry.directory), std::string(30, 'd'));
  EXPECT_STREQ(entry.arguments, "y");
  EXPECT_EQ(s.backend.bells(), 2);
  EXPECT_EQ(s.row(21).substr(2, 18), "Program Name: Name");
  EXPECT_EQ(s.row(22).substr(2, 8), "Drive: c");
  EXPECT_EQ(s.row(23).substr(2, 13), "Directory: \\d");
  EXPECT_EQ(s.row(24).substr(2, 9), "Execute: ");
  EXPECT_EQ(s.row(21).substr(50, 12), "Protected?  ");
  EXPECT_EQ(s.row(22).substr(50, 16), "Return to Menu? ");
  EXPECT_EQ(s.row(23).substr(50, 7), "Pause? ");
  EXPECT_EQ(s.row(24).substr(50, 12), "Arguments? y");
}

// Random keys through the main loop with configuration open: after every
// key the slots keep their invariants.
// Launches write batch.bat here, and every change is saved: 30,000 saves,
// so the folder is in memory.
class RandomKeys : public test::MemoryDirTest {};

TEST_F(RandomKeys, StreamsThroughTheMainLoopKeepTheInvariants) {
  const KeyCode pool[] = {'i',
                          'I',
                          key::kInsert,
                          'd',
                          'D',
                          key::kDelete,
                          'e',
                          'E',
                          'y',
                          'Y',
                          'n',
                          key::kEnter,
                          key::kUp,
                          key::kDown,
                          key::kLeft,
                          key::kRight,
                          key::kHome,
                          key::kEnd,
                          key::kBackspace,
                          'a',
                          'b',
                          key::kEsc,
                          'q'};
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 random(seed);
    test::Screen s;
    s.app.config_unlocked = true;
    set_text(s.app.store.exit_entry.name, "");  // Quit must not end the run: make it harmless
    Selection sel;
    for (int step = 0; step < 1500; ++step) {
      // Enough keys queued that no form runs out of them; leftovers go to
      // the next command.
      while (s.backend.pending() < 3000) s.backend.push_key(pool[random() % std::size(pool)]);
      KeyCode k = s.console.read_key();
      if (command_for(k) == Command::back && sel.item_index < 0) continue;
      run_command(s.app, sel, k);
      ASSERT_TRUE(invariants_hold(s.app.store)) << "seed " << seed << " step " << step;
      ASSERT_LE(sel.menu_index, 15);
    }
  }
}

}  // namespace
}  // namespace vx
