// Help lines in the menu: following their items through the list commands,
// shown on the banner's row while their item is highlighted, and edited
// with H among the extended keys.
#include "shell/help_lines.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "program_fixture.h"
#include "screen/painter.h"
#include "shell/list_editing.h"
#include "shell/main_loop.h"
#include "store/codec.h"
#include "store/data_file.h"
#include "store/help_file.h"
#include "store/password_file.h"

namespace vx {
namespace {

using test::add_menu;
using test::menus;

std::string text_of(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Games twice, the second with two entries named Chess; Tools.
const MenuStore kTwins = menus(
    {{"Games", {"Chess"}}, {"Games", {"Go", "Chess", "Chess"}}, {"Tools", {"Top", "Vi \"q\" \\"}}});

// The lines follow their items through Insert, Delete, Edit and moves,
// slot for slot, and the file names each by its name and twin number.
class HelpFollows : public test::ProgramTest {
 protected:
  App app{console, default_store(kColourDefaults)};
  Selection selection{};

  void SetUp() override {
    ProgramTest::SetUp();
    save_data(kTwins);
    const std::string text =
        "[menu \"Games\" 2]\nhelp = \"second Games\"\n"
        "[entry \"Games\" 2 \"Chess\" 2]\nhelp = \"second Chess\"\n"
        "[entry \"Tools\" \"Top\"]\nhelp = \"Processes\"\n";
    write_bytes(kHelpFileName, Bytes(text.begin(), text.end()));
    console.set_video_mode(kColourMode);
    ASSERT_EQ(app.data_file.load(app.store).result, LoadResult::loaded);
    ASSERT_EQ(app.data_file.help().entries[1][2], "second Chess");
  }
  void run_keys(Selection at, const std::vector<KeyCode>& list, const std::string& typed = "") {
    selection = at;
    keys(list);
    text(typed);
    EXPECT_THROW(main_loop(app, selection), HeadlessBackend::ScriptEnded);
  }
  // The lines as the file on disk gives them to the data file on disk.
  HelpLines on_disk() {
    MenuStore store = default_store(kColourDefaults);
    DataFile file(kDataFileName);
    EXPECT_EQ(file.load(store).result, LoadResult::loaded);
    EXPECT_EQ(file.help_fault(), "");
    return file.help();
  }
};

TEST_F(HelpFollows, InsertAndDeleteMoveThemWithTheirItems) {
  // A new entry before the first Chess of the second Games: both Chess
  // lines stay theirs, and the second is still the second.
  run_keys({1, 1}, {key::kInsert, 'x', key::kEnter, key::kEnter, key::kEnter, key::kEnter,
                    key::kEnter, key::kEnter, key::kEnter, key::kEnter});
  HelpLines want;
  want.menus[1] = "second Games";
  want.entries[1][3] = "second Chess";
  want.entries[2][0] = "Processes";
  EXPECT_EQ(app.data_file.help(), want);
  EXPECT_EQ(on_disk(), want);
  // A new menu first, then the first Games deleted: the lines move up and
  // down with the menus, and the second Games is now the first.
  run_keys({0, -1}, {key::kInsert, 'N', key::kEnter, key::kDown, key::kDelete, 'y'});
  HelpLines moved;
  moved.menus[1] = "second Games";
  moved.entries[1][3] = "second Chess";
  moved.entries[2][0] = "Processes";
  EXPECT_EQ(app.data_file.help(), moved);
  EXPECT_EQ(on_disk(), moved);
  EXPECT_NE(text_of(read_bytes(kHelpFileName)).find("[menu \"Games\"]\nhelp = \"second Games\""),
            std::string::npos);
  // The entry with a line deleted: its line goes, no other item takes it.
  run_keys({1, 3}, {key::kDelete, 'y'});
  moved.entries[1][3].clear();
  EXPECT_EQ(on_disk(), moved);
}

TEST_F(HelpFollows, ARenameTakesItsLineAlong) {
  // Edit of Top: its name changed in the form, the other fields kept.
  run_keys({2, 0}, {'e', key::kBackspace, key::kBackspace, key::kBackspace},
           std::string("htop\r\r\r\r\r\r\r\r"));
  EXPECT_EQ(app.data_file.help().entries[2][0], "Processes");
  const std::string text = text_of(read_bytes(kHelpFileName));
  EXPECT_NE(text.find("[entry \"Tools\" \"htop\"]\nhelp = \"Processes\""), std::string::npos);
  EXPECT_EQ(text.find("\"Top\""), std::string::npos);
}

TEST_F(HelpFollows, MovesTakeThemAlong) {
  // The second Chess to the top of its menu, then the second Games first.
  move_entry(app, 1, 2, 0);
  move_menu(app, 1, 0);
  HelpLines want;
  want.menus[0] = "second Games";
  want.entries[0][0] = "second Chess";
  want.entries[2][0] = "Processes";
  EXPECT_EQ(app.data_file.help(), want);
  EXPECT_STREQ(app.store.items[0][0].name, "Chess");
  EXPECT_STREQ(app.store.items[0][1].name, "Go");
  ASSERT_EQ(app.data_file.save(app.store).result, SaveResult::written);
  EXPECT_EQ(on_disk(), want);
  EXPECT_NE(text_of(read_bytes(kHelpFileName))
                .find("[menu \"Games\"]\nhelp = \"second Games\"\n\n"
                      "[entry \"Games\" \"Chess\"]\nhelp = \"second Chess\""),
            std::string::npos);
}

// On the banner's row while its item is highlighted; the banner comes back
// on an item without one; a click there does nothing.
class HelpShown : public HelpFollows {
 protected:
  std::string banner_row() const {
    std::string text = row(23).substr(1, 77);
    text.erase(text.find_last_not_of(' ') + 1);
    text.erase(0, text.find_first_not_of(' '));
    return text;
  }
  void open_screen() {
    fill_screen(console, app.store);
    draw_frame(console, app.store);
    show_status(console, app.store);
  }
  std::string status_text() const { return test::status_text(console); }
};

TEST_F(HelpShown, OnTheBannersRowWhileHighlighted) {
  open_screen();
  const std::string banner = banner_row();
  ASSERT_EQ(banner, kBanner);
  struct Step {
    std::vector<KeyCode> keys;
    std::string shown;
  } steps[] = {
      {{}, kBanner},  // the first Games has none
      {{key::kDown}, "second Games"},
      {{key::kEnter, key::kDown, key::kDown}, "second Chess"},
      {{key::kUp}, kBanner},
      {{key::kLeft, key::kDown, key::kEnter}, "Processes"},
      {{key::kDown, key::kDown}, kBanner},  // the empty slot after the last
  };
  selection = {0, -1};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.shown);
    keys(step.keys);
    EXPECT_THROW(main_loop(app, selection), HeadlessBackend::ScriptEnded);
    EXPECT_EQ(banner_row(), step.shown);
  }
  // Centred, in the status text's colour.
  keys({key::kUp, key::kUp});
  EXPECT_THROW(main_loop(app, selection), HeadlessBackend::ScriptEnded);
  EXPECT_EQ(row(23).find("Processes"), static_cast<std::size_t>((81 - 9) / 2 - 1));
  EXPECT_EQ(attribute_of(console.cell(22, 40)), attribute_of(app.store.text_colour));
  // A click on it does nothing, and rings no bell.
  backend.push_mouse(MouseEvent{MouseEvent::Kind::click, 22, 40});
  backend.push_mouse(MouseEvent{MouseEvent::Kind::double_click, 22, 40});
  EXPECT_THROW(main_loop(app, selection), HeadlessBackend::ScriptEnded);
  EXPECT_EQ(selection.menu_index, 2);
  EXPECT_EQ(selection.item_index, 0);
  EXPECT_EQ(banner_row(), "Processes");
  EXPECT_EQ(backend.bells(), 0);
}

// A menu without help lines draws nothing more than before.
TEST_F(HelpShown, AMenuWithoutThemNeverDrawsTheRow) {
  std::filesystem::remove(kHelpFileName);
  app.store = default_store(kColourDefaults);
  ASSERT_EQ(app.data_file.load(app.store).result, LoadResult::loaded);
  open_screen();
  console.write_cell(22, 5, 0x0758);  // an X no draw of the row would leave
  keys({key::kDown, key::kEnter, key::kDown});
  selection = {0, -1};
  EXPECT_THROW(main_loop(app, selection), HeadlessBackend::ScriptEnded);
  EXPECT_EQ(console.cell(22, 5), 0x0758);
}

// With the classic keys H rings the bell and changes nothing; with the
// extended keys it edits the line on the banner's row, through the
// configuration gate, and the save writes it.
TEST_F(HelpShown, HEditsTheLineWithTheExtendedKeysOnly) {
  open_screen();
  const Bytes before = read_bytes(kHelpFileName);
  run_keys({0, -1}, {'H', 'h'});
  EXPECT_EQ(backend.bells(), 2);
  EXPECT_EQ(read_bytes(kHelpFileName), before);
  EXPECT_EQ(banner_row(), kBanner);

  app.extended_keys = true;
  // The field stands on the banner's row, from the frame on.
  run_keys({0, -1}, {'H'}, "Board games");
  EXPECT_EQ(row(21).substr(2, 42), "Help Line (Enter ends it; empty for none):");
  EXPECT_EQ(row(23).substr(1, 12), "Board games ");
  EXPECT_EQ(console.cursor_y(), 23);
  EXPECT_EQ(console.cursor_x(), 13);
  // A dialog cut off by the end of a script left the line as it was.
  run_keys({0, -1}, {'H'}, "Board games\r");
  EXPECT_EQ(selection.item_index, -1);
  EXPECT_EQ(banner_row(), "Board games");
  EXPECT_EQ(on_disk().menus[0], "Board games");
  EXPECT_EQ(backend.bells(), 2);

  // An empty line removes it, and the banner comes back.
  keys({'h'});
  for (int i = 0; i < 11; ++i) keys({key::kBackspace});
  run_keys({0, -1}, {key::kEnter});
  EXPECT_EQ(banner_row(), kBanner);
  EXPECT_EQ(on_disk().menus[0], "");
}

TEST_F(HelpShown, HGoesThroughTheGateAndTheRefusals) {
  MenuStore store = kTwins;
  set_text(store.config_password, "pw");
  save_data(store);
  app.store = default_store(kColourDefaults);
  ASSERT_EQ(app.data_file.load(app.store).result, LoadResult::loaded);
  app.extended_keys = true;
  open_screen();
  const Bytes before = read_bytes(kHelpFileName);
  // A wrong password changes nothing; the right one opens the field.
  keys({'H'});
  text("no\r");
  backend.push_seconds(1);
  keys({'H'});
  text("pw\rNew\r");
  selection = {2, 0};
  EXPECT_THROW(main_loop(app, selection), HeadlessBackend::ScriptEnded);
  EXPECT_EQ(on_disk().entries[2][0], "ProcessesNew");

  // A read-only data file or a kiosk without a password refuses as for
  // Insert; a help file that cannot be used or replaced refuses H alone.
  struct Case {
    const char* name;
    std::function<void()> make;
    bool kiosk;
    std::string message;
  } cases[] = {
      {"read-only data file", [] { ::chmod(kDataFileName, 0444); }, false,
       "The menus cannot be changed here: the file is read-only."},
      {"kiosk", [this] { save_data(kTwins); }, true,
       "The menus cannot be changed here: no configuration password is set."},
      {"help file writable by all", [] { ::chmod(kHelpFileName, 0666); }, false,
       "The help lines cannot be changed here: the file velmarix.ini is writable by every user "
       "(mode 0666)."},
      {"help file read-only", [] { ::chmod(kHelpFileName, 0444); }, false,
       "The help lines cannot be changed here: the file velmarix.ini is read-only."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    save_data(store);
    ::chmod(kDataFileName, 0644);
    write_bytes(kHelpFileName, before);
    ::chmod(kHelpFileName, 0644);
    c.make();
    app.store = default_store(kColourDefaults);
    app.data_file.load(app.store);
    app.kiosk = c.kiosk;
    app.config_unlocked = false;
    open_screen();
    run_keys({2, 0}, {'H'});
    EXPECT_EQ(status_text(), c.message);
    EXPECT_EQ(read_bytes(kHelpFileName), before);
  }
}

// What start-up tells of a help file that cannot be used, after what it
// tells of the other files.
TEST_F(HelpShown, AFileThatCannotBeUsedIsToldOfAtStart) {
  ::chmod(kHelpFileName, 0666);
  run();
  ASSERT_FALSE(ended);
  EXPECT_EQ(status_text(),
            "The file velmarix.ini is writable by every user (mode 0666); no help lines.");
  backend.push_seconds(1);
  MenuStore hashed = kTwins;
  set_hashed_mark(hashed);
  save_data(hashed);
  run();
  EXPECT_EQ(status_text(),
            "The file velmarix.hash is missing; no password opens. The file velmarix.ini is "
            "writable by every user (mode 0666); no help lines.");
}

}  // namespace
}  // namespace vx
