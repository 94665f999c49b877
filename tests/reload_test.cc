// The data file read again while the menu is open, when another program
// wrote it: new menus within a tick or two with the highlight kept by name,
// never in the middle of a dialog or over a change not yet saved, and never
// a file that is refused, cut short or gone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "program_fixture.h"
#include "screen/painter.h"
#include "shell/main_loop.h"
#include "shell/reloading.h"
#include "store/password_file.h"

namespace vx {
namespace {

using test::add_menu;
using test::file_of;
using test::menus;

// Menus A (a0, a1) and B (b0, b1, b2), as the menu opens them.
const MenuStore kMine = menus({{"A", {"a0", "a1"}}, {"B", {"b0", "b1", "b2"}}});

class Reload : public test::ProgramTest {
 protected:
  App app{console, default_store(kColourDefaults)};
  Selection selection{};

  // Opens `on_disk` as start-up does, the highlight at `at`.
  void open(const MenuStore& on_disk, Selection at) {
    save_data(on_disk);
    console.set_video_mode(kColourMode);
    app.store = default_store(kColourDefaults);
    app.refused_stamp = DataFile::Stamp{};
    ASSERT_EQ(app.data_file.load(app.store).result, LoadResult::loaded);
    selection = at;
    fill_screen(console, app.store);
    draw_frame(console, app.store);
    show_status(console, app.store);
  }
  // Runs the main loop until the script has run out.
  void loop() { EXPECT_THROW(main_loop(app, selection), HeadlessBackend::ScriptEnded); }
  // Another program's doing, when the script comes to it.
  void later(std::function<void()> action) { backend.push_action(std::move(action)); }

  // Writes the data file as the set-up program does, a new file renamed over
  // the old one, or in place, as an editor or `cat >` would.
  static void write_data(const Bytes& bytes, bool in_place, unsigned mode = 0644) {
    if (in_place) {
      write_bytes(kDataFileName, bytes);
      return;
    }
    const std::string fresh = std::string(kDataFileName) + ".new";
    write_bytes(fresh, bytes);
    ::chmod(fresh.c_str(), mode);
    std::filesystem::rename(fresh, kDataFileName);
  }

  // The slots of a list column drawn in the highlight colour.
  std::vector<int> highlighted(int column) const {
    std::vector<int> slots;
    for (int slot = 0; slot < kMaxMenus; ++slot) {
      if (attribute_of(console.cell(kFirstBarRow + slot, column)) ==
          attribute_of(app.store.highlight_colour)) {
        slots.push_back(slot);
      }
    }
    return slots;
  }
  // What a column shows in slot `slot`.
  std::string shown(int slot, int left) const {
    std::string text = console.row_text(kFirstBarRow + slot).substr(left, 30);
    text.erase(text.find_last_not_of(' ') + 1);
    text.erase(0, text.find_first_not_of(' '));
    return text;
  }
  std::string status_text() const { return test::status_text(console); }
};

// The new menus show by the second tick after the file was written, the
// highlight on the menu and entry of the same names; where the entry is
// gone, on the same slot of that menu; where the menu is gone, on the same
// slot of the menu column.
TEST_F(Reload, AChangedFileShowsWithinTwoTicksWithTheHighlightKeptByName) {
  struct Case {
    const char* what;
    bool in_place;
    MenuStore theirs;
    Selection want;
  } cases[] = {
      {"a menu and an entry put before, renamed over",
       false,
       menus({{"New", {"n0"}}, {"A", {"a0", "a1"}}, {"B", {"bx", "b0", "b1", "b2"}}}),
       {2, 2}},
      {"the same, written in place",
       true,
       menus({{"New", {"n0"}}, {"A", {"a0", "a1"}}, {"B", {"bx", "b0", "b1", "b2"}}}),
       {2, 2}},
      {"the highlighted entry gone",
       true,
       menus({{"A", {"a0", "a1"}}, {"B", {"b0", "b2"}}}),
       {1, 1}},
      {"it and the entry after it gone",
       false,
       menus({{"A", {"a0", "a1"}}, {"B", {"b0"}}}),
       {1, 0}},
      {"its menu gone", false, menus({{"A", {"a0", "a1"}}, {"C", {"c0", "c1"}}}), {1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    backend.push_seconds(1);
    open(kMine, {1, 1});
    app.config_unlocked = true;
    later([&c] { write_data(file_of(c.theirs), c.in_place); });
    backend.push_seconds(1);
    loop();
    EXPECT_TRUE(test::same_store(app.store, c.theirs));
    EXPECT_EQ(selection.menu_index, c.want.menu_index);
    EXPECT_EQ(selection.item_index, c.want.item_index);
    for (int slot = 0; slot < c.theirs.menu_count; ++slot) {
      EXPECT_EQ(shown(slot, kMenuBarLeft), c.theirs.menus[slot].name);
    }
    EXPECT_EQ(highlighted(kMenuBarLeft + 1), std::vector<int>{c.want.menu_index});
    EXPECT_EQ(highlighted(kEntryBarLeft + 1),
              c.want.item_index < 0 ? std::vector<int>{} : std::vector<int>{c.want.item_index});
    EXPECT_EQ(row(21).find("M A I N   M E N U"), 31u);
    // The configuration password that was given may not be the new file's.
    EXPECT_FALSE(app.config_unlocked);
  }
  // What is launched is the new file's entry.
  backend.push_key(key::kEnter);
  backend.push_key(key::kEnter);
  main_loop(app, selection);
  EXPECT_NE(script().find("Loading c0"), std::string::npos);
}

TEST(KeptSelection, FollowsNamesElseStaysInRange) {
  struct Case {
    const char* what;
    MenuStore before, after;
    Selection from, want;
  } cases[] = {
      {"names moved", kMine, menus({{"B", {"b2", "b1"}}, {"A", {}}}), {1, 1}, {0, 1}},
      {"a name that stands twice keeps its slot",
       menus({{"D", {}}, {"D", {}}}),
       menus({{"D", {}}, {"D", {}}, {"E", {}}}),
       {1, -1},
       {1, -1}},
      {"the empty slot after the last menu",
       kMine,
       menus({{"A", {}}, {"B", {}}, {"C", {}}}),
       {2, -1},
       {3, -1}},
      {"the empty slot after the last entry",
       kMine,
       menus({{"A", {}}, {"B", {"b0", "b1", "b2", "b3", "b4"}}}),
       {1, 3},
       {1, 5}},
      {"a renamed menu keeps its slot", kMine, menus({{"A", {}}, {"X", {}}}), {1, -1}, {1, -1}},
      {"every menu gone", kMine, menus({}), {1, 2}, {0, -1}},
      {"every entry gone", kMine, menus({{"A", {}}, {"B", {}}}), {1, 2}, {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Selection kept = kept_selection(c.before, c.after, c.from);
    EXPECT_EQ(kept.menu_index, c.want.menu_index);
    EXPECT_EQ(kept.item_index, c.want.item_index);
  }
}

// A dialog half-way is never pulled from under the user: the file is read
// only once the main loop waits again, and a change finished meanwhile is
// refused by the save, which says so and then shows the file.
TEST_F(Reload, NotWhileADialogIsOpen) {
  const MenuStore theirs = menus({{"Theirs", {"t0"}}});
  open(kMine, {0, -1});
  backend.push_key('i');
  later([&theirs] { write_data(file_of(theirs), false); });
  backend.push_seconds(3);
  later([this] {
    EXPECT_EQ(row(21).find("Menu Name:"), 2u);
    EXPECT_EQ(app.store.menu_count, 3) << "the slot being named is still there";
    for (int slot = 0; slot < kMaxMenus; ++slot) EXPECT_NE(shown(slot, kMenuBarLeft), "Theirs");
  });
  backend.push_text("Mine");
  backend.push_key(key::kEnter);
  later(
      [this] { EXPECT_EQ(status_text(), "The menus were changed in another session; reloaded."); });
  backend.push_key('k');
  backend.push_seconds(1);
  loop();
  EXPECT_TRUE(test::same_store(app.store, theirs));
  EXPECT_EQ(read_bytes(kDataFileName), file_of(theirs));
}

// A change the file does not hold is never thrown away for another's.
TEST_F(Reload, NotOverAChangeNotYetSaved) {
  open(kMine, {0, -1});
  add_menu(app.store, "Unsaved");
  const MenuStore mine = app.store;
  const MenuStore theirs = menus({{"Theirs", {"t0"}}});
  later([&theirs] { write_data(file_of(theirs), false); });
  backend.push_seconds(2);
  loop();
  EXPECT_TRUE(test::same_store(app.store, mine));
  EXPECT_EQ(shown(2, kMenuBarLeft), "Unsaved");
  EXPECT_EQ(row(21).find("M A I N   M E N U"), 31u);
  EXPECT_EQ(read_bytes(kDataFileName), file_of(theirs));
}

// A menu folder without a data file shows the built-in settings until an
// administrator puts one there.
TEST_F(Reload, AFirstFileIsTakenToo) {
  console.set_video_mode(kColourMode);
  ASSERT_EQ(app.data_file.load(app.store).result, LoadResult::missing);
  const MenuStore theirs = menus({{"Theirs", {"t0"}}});
  later([&theirs] { write_data(file_of(theirs), false); });
  backend.push_seconds(1);
  loop();
  EXPECT_TRUE(test::same_store(app.store, theirs));
  EXPECT_EQ(shown(0, kMenuBarLeft), "Theirs");
}

// A new file that is refused, cannot be read, is gone or is cut short (one
// written in place, caught half-way) leaves the menus as they were; the user
// is told once, until a key, and a good file after it is taken.
TEST_F(Reload, ABadFileLeavesTheMenusAndIsToldOnce) {
  const MenuStore theirs = menus({{"Theirs", {"t0"}}});
  const Bytes whole = file_of(theirs);
  const Bytes half(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
  struct Case {
    const char* what;
    std::function<void()> spoil;
    const char* told;
  } cases[] = {
      {"writable by every user", [&whole] { write_data(whole, false, 0666); },
       "Refusing the changed velmarix.dat: it is writable by every user (mode 0666); the menus "
       "stay as they were."},
      {"cut short", [&half] { write_data(half, true); },
       "The changed velmarix.dat is cut short; the menus stay as they were."},
      {"emptied", [] { write_data({}, true); },
       "The changed velmarix.dat is cut short; the menus stay as they were."},
      {"a folder in its place",
       [] {
         std::filesystem::remove(kDataFileName);
         std::filesystem::create_directory(kDataFileName);
       },
       "Cannot read the changed velmarix.dat: it is a folder; the menus stay as they were."},
      {"gone", [] { std::filesystem::remove(kDataFileName); },
       "velmarix.dat is gone; the menus stay as they were."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(kDataFileName);
    backend.push_seconds(1);
    open(kMine, {0, -1});
    later(c.spoil);
    backend.push_seconds(2);
    later([this, &c] {
      EXPECT_EQ(status_text(), c.told);
      EXPECT_TRUE(test::same_store(app.store, kMine));
      EXPECT_EQ(shown(1, kMenuBarLeft), "B");
    });
    backend.push_key(key::kLeft);
    backend.push_seconds(3);
    later([this] {
      // Told once: the status area and the clock are back for good.
      EXPECT_EQ(row(21).find("M A I N   M E N U"), 31u);
      EXPECT_EQ(row(22).find("Good"), 9u);
      EXPECT_TRUE(test::same_store(app.store, kMine));
      std::filesystem::remove_all(kDataFileName);
    });
    later([&whole] { write_data(whole, false); });
    backend.push_seconds(1);
    loop();
    EXPECT_TRUE(test::same_store(app.store, theirs));
  }
}

// The hash file is read with the data file, as at start: its passwords are
// the ones asked for from then on, and one that cannot be trusted shuts
// every gate and is told of.
TEST_F(Reload, TheHashFileIsReadWithIt) {
  MenuStore theirs = menus({{"Theirs", {"t0"}}});
  set_hashed_mark(theirs);
  const std::string hashes = hash_password("prog") + "\n\n";
  ASSERT_GT(hashes.size(), 2u);
  for (unsigned mode : {0644u, 0666u}) {
    SCOPED_TRACE(mode);
    std::filesystem::remove(kHashFileName);
    backend.push_seconds(1);
    open(kMine, {0, -1});
    ASSERT_EQ(app.data_file.passwords().state, HashState::clear);
    later([&theirs, &hashes, mode] {
      write_bytes(kHashFileName, Bytes(hashes.begin(), hashes.end()));
      ::chmod(kHashFileName, mode);
      write_data(file_of(theirs), false);
    });
    backend.push_seconds(1);
    loop();
    EXPECT_EQ(shown(0, kMenuBarLeft), "Theirs");
    const Passwords& passwords = app.data_file.passwords();
    if (mode == 0644) {
      EXPECT_EQ(passwords.state, HashState::hashed);
      EXPECT_TRUE(password_matches(app.store, passwords, PasswordKind::program, "prog"));
      EXPECT_EQ(row(21).find("M A I N   M E N U"), 31u);
    } else {
      EXPECT_EQ(passwords.state, HashState::broken);
      EXPECT_FALSE(password_matches(app.store, passwords, PasswordKind::program, "prog"));
      EXPECT_EQ(status_text(), "The file velmarix.hash is writable by every user (mode 0666).");
    }
  }
}

// A password changed alone rewrites only the hash file: the menus are the
// same, but the password that opened them yesterday must not open them in
// a menu left open since.
TEST_F(Reload, APasswordPushedAloneIsTakenToo) {
  MenuStore store = menus({{"Same", {"s0"}}});
  set_hashed_mark(store);
  const auto hashes = [](const char* program) {
    const std::string text = hash_password(program) + "\n\n";
    return Bytes(text.begin(), text.end());
  };
  write_bytes(kHashFileName, hashes("old"));
  backend.push_seconds(1);
  open(store, {0, -1});
  ASSERT_TRUE(password_matches(app.store, app.data_file.passwords(), PasswordKind::program, "old"));
  later([&hashes] { write_bytes(kHashFileName, hashes("new")); });
  backend.push_seconds(1);
  backend.push_seconds(1);
  loop();
  EXPECT_FALSE(
      password_matches(app.store, app.data_file.passwords(), PasswordKind::program, "old"));
  EXPECT_TRUE(password_matches(app.store, app.data_file.passwords(), PasswordKind::program, "new"));
}

// The help file is read with the data file, and a change of it alone is
// taken too: the highlighted item's new line shows on the banner's row, and
// a file that cannot be used is told of, as at start, and gives none.
TEST_F(Reload, TheHelpFileIsReadWithIt) {
  const auto write_help = [](const std::string& text, unsigned mode) {
    write_bytes(kHelpFileName, Bytes(text.begin(), text.end()));
    ::chmod(kHelpFileName, mode);
  };
  backend.push_seconds(1);
  open(kMine, {1, 1});
  later([&write_help] { write_help("[entry \"B\" \"b1\"]\nhelp = \"Pushed\"\n", 0644); });
  backend.push_seconds(1);
  backend.push_seconds(1);
  loop();
  EXPECT_EQ(app.data_file.help().entries[1][1], "Pushed");
  EXPECT_EQ(row(23).find("Pushed"), static_cast<std::size_t>((81 - 6) / 2 - 1));

  // Renamed in both files at once: the line follows the new name.
  later([&write_help] {
    write_help("[entry \"B\" \"bee\"]\nhelp = \"Renamed\"\n", 0644);
    write_data(file_of(menus({{"A", {"a0", "a1"}}, {"B", {"b0", "bee", "b2"}}})), false);
  });
  backend.push_seconds(1);
  backend.push_seconds(1);
  loop();
  EXPECT_NE(row(23).find("Renamed"), std::string::npos);

  later([&write_help] { write_help("[entry \"B\" \"bee\"]\nhelp = \"Renamed\"\n", 0666); });
  backend.push_seconds(1);
  backend.push_seconds(1);
  loop();
  EXPECT_TRUE(app.data_file.help().empty());
  EXPECT_EQ(status_text(),
            "The file velmarix.ini is writable by every user (mode 0666); no help lines.");
  // Read, the notice gives way to the banner.
  backend.push_key(key::kUp);
  loop();
  EXPECT_EQ(row(23).find(kBanner), 5u);
}

// The start reads the code page as a reload does, before the first frame.
TEST_F(Reload, TheStartTakesTheCodePageToo) {
  save_data(kMine);
  const std::string ini = "code_page = 852\n";
  write_bytes(kHelpFileName, Bytes(ini.begin(), ini.end()));
  keys({key::kEsc});
  run();
  EXPECT_TRUE(ended);
  EXPECT_EQ(backend.code_page(), CodePage::cp852);
  EXPECT_GE(backend.presents(), 1);
}

// A code page pushed in velmarix.ini shows the menus in it from the next
// tick on; one the menu does not know is told of, by file and line, and
// the menus show in code page 437.
TEST_F(Reload, ACodePagePushedIsTaken) {
  const auto write_ini = [](const std::string& text) {
    write_bytes(kHelpFileName, Bytes(text.begin(), text.end()));
  };
  backend.push_seconds(1);
  open(kMine, {0, -1});
  EXPECT_EQ(backend.code_page(), CodePage::cp437);
  later([&write_ini] { write_ini("code_page = 866\n"); });
  backend.push_seconds(1);
  backend.push_seconds(1);
  loop();
  EXPECT_EQ(console.code_page(), CodePage::cp866);
  EXPECT_EQ(backend.code_page(), CodePage::cp866);

  later([&write_ini] { write_ini("# pushed\ncode_page = 1252\n"); });
  backend.push_seconds(1);
  backend.push_seconds(1);
  loop();
  EXPECT_EQ(backend.code_page(), CodePage::cp437);
  EXPECT_EQ(status_text(),
            "The file velmarix.ini line 2: code_page is 1252; it is 437, 737, 850, 852 or 866; "
            "no help lines.");
}

}  // namespace
}  // namespace vx
