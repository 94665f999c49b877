// What differs between two stores, in words: each kind of change named once,
// a rename as a change and not as a menu removed and another added, a move
// only where the order changed, and an entry that went whole to another
// menu as moved there.
#include "store/menu_diff.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "menu_fixture.h"
#include "store/codec.h"

namespace vx {
namespace {

// Editors (Vim, Nano, Emacs), System (Top, Df) and Shell (Bash).
MenuStore three_menus() {
  MenuStore store = default_store(kColourDefaults);
  test::add_menu(store, "Editors", {"Vim", "Nano", "Emacs"});
  test::add_menu(store, "System", {"Top", "Df"});
  test::add_menu(store, "Shell", {"Bash"});
  return store;
}

// Takes menu `from` out and puts it back at `to`, with its entries.
void move_menu(MenuStore& store, int from, int to) {
  const MenuEntry menu = store.menus[from];
  ProgramEntry items[kMaxItems];
  std::copy(std::begin(store.items[from]), std::end(store.items[from]), items);
  for (int m = from; m < store.menu_count - 1; ++m) {
    store.menus[m] = store.menus[m + 1];
    std::copy(std::begin(store.items[m + 1]), std::end(store.items[m + 1]), store.items[m]);
  }
  for (int m = store.menu_count - 1; m > to; --m) {
    store.menus[m] = store.menus[m - 1];
    std::copy(std::begin(store.items[m - 1]), std::end(store.items[m - 1]), store.items[m]);
  }
  store.menus[to] = menu;
  std::copy(std::begin(items), std::end(items), store.items[to]);
}

void remove_entry(MenuStore& store, int m, int e) {
  for (int i = e; i < store.menus[m].item_count - 1; ++i) store.items[m][i] = store.items[m][i + 1];
  std::memset(&store.items[m][--store.menus[m].item_count], 0, sizeof(ProgramEntry));
}

void insert_entry(MenuStore& store, int m, int e, ProgramEntry entry) {
  for (int i = store.menus[m].item_count; i > e; --i) store.items[m][i] = store.items[m][i - 1];
  store.items[m][e] = entry;
  ++store.menus[m].item_count;
}

struct Case {
  const char* what;
  std::function<void(MenuStore&)> change;
  std::vector<std::string> said;
};

TEST(MenuChanges, EachChangeIsNamedOnce) {
  const std::vector<Case> cases = {
      {"nothing", [](MenuStore&) {}, {}},
      {"settings and the two fixed entries",
       [](MenuStore& s) {
         set_text(s.title, "Lab");
         s.saver_seconds = 60;
         set_text(s.exit_entry.execute, "clear");
         set_text(s.saver_entry.pause, "n");
       },
       {"settings: title \"M A I N   M E N U\" -> \"Lab\"", "settings: saver_seconds 0 -> 60",
        "[exit]: command \"cls\" -> \"clear\"", "[saver]: pause \"y\" -> \"n\""}},
      {"a menu added in the middle moves nothing",
       [](MenuStore& s) {
         test::add_menu(s, "Games", {"Tetris", "Chess"});
         move_menu(s, 3, 1);
       },
       {"menu \"Games\": added as menu 2, with 2 entries"}},
      {"a menu removed moves nothing",
       [](MenuStore& s) { move_menu(s, 0, 2), s.menu_count = 2; },
       {"menu \"Editors\": removed, with 3 entries"}},
      {"the last menu put first is the one that moved",
       [](MenuStore& s) { move_menu(s, 2, 0); },
       {"menu \"Shell\": moved from 3 to 1"}},
      {"a menu renamed in its place is changed, not replaced",
       [](MenuStore& s) {
         set_text(s.menus[1].name, "Tools");
         s.menus[1].spare = 4;
       },
       {"menu \"Tools\": name \"System\" -> \"Tools\"", "menu \"Tools\": spare 0 -> 4"}},
      {"entries added, removed, moved and changed",
       [](MenuStore& s) {
         ProgramEntry ed = s.items[0][0];
         set_text(ed.name, "Ed");
         remove_entry(s, 0, 1);                 // Nano
         insert_entry(s, 0, 0, s.items[0][1]);  // Emacs first
         remove_entry(s, 0, 2);                 // Emacs's old place
         insert_entry(s, 0, 2, ed);
         set_text(s.items[0][1].execute, "vim -Z");
       },
       {"entry \"Nano\" in menu \"Editors\": removed",
        "entry \"Emacs\" in menu \"Editors\": moved from 3 to 1",
        "entry \"Vim\" in menu \"Editors\": command \"true\" -> \"vim -Z\"",
        "entry \"Ed\" in menu \"Editors\": added as entry 3"}},
      {"an entry that went whole to another menu moved there",
       [](MenuStore& s) {
         insert_entry(s, 2, 1, s.items[1][0]);  // Top into Shell
         remove_entry(s, 1, 0);
       },
       {"entry \"Top\" in menu \"Shell\": moved from menu \"System\""}},
      {"the same name twice is paired in order",
       [](MenuStore& s) {
         set_text(s.items[0][1].name, "Vim");
         ProgramEntry third = s.items[0][1];
         set_text(third.execute, "vim -R");
         insert_entry(s, 0, 2, third);
       },
       {"entry \"Vim\" in menu \"Editors\": name \"Nano\" -> \"Vim\"",
        "entry \"Vim\" in menu \"Editors\": added as entry 3"}},
  };
  for (const Case& c : cases) {
    MenuStore after = three_menus();
    c.change(after);
    EXPECT_EQ(menu_changes(three_menus(), after), c.said) << c.what;
  }
}

// Names are written as the text writes them: code page 437 as its glyphs,
// quotes escaped, a password never.
TEST(MenuChanges, ValuesAreWrittenAsInTheText) {
  MenuStore before = three_menus();
  MenuStore after = before;
  set_text(after.menus[0].name, "\xC9\xCD \"x\"");
  set_text(after.program_password, "secret");
  EXPECT_EQ(
      menu_changes(before, after),
      std::vector<std::string>{"menu \"╔═ \\\"x\\\"\": name \"Editors\" -> \"╔═ \\\"x\\\"\""});
}

}  // namespace
}  // namespace vx
