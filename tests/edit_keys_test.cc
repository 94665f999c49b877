// The extended keys of the menu's forms and lists, through the main loop:
// Esc leaves every form, dialog and prompt with the store, the data file and
// the screen as they were; Ctrl-L sends the whole screen again; Ctrl-Up,
// Ctrl-Down, + and - move menus and entries, saved and refused as any other
// change; protected entries are marked; the colour screen names its keys.
// With the classic keys each of these keys does what it always did.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "config/colour_config.h"
#include "menu_fixture.h"
#include "protocol/launch_protocol.h"
#include "screen/painter.h"
#include "shell/clock.h"
#include "shell/main_loop.h"
#include "store/password_file.h"
#include "types/keys.h"

namespace vx {
namespace {

using test::add_menu;
using test::entry_names;
using test::menu_names;

// Menus A (a0, a1, a2) and B (b0); a1 protected, asks for arguments.
MenuStore three_and_one() {
  MenuStore store = default_store(kColourDefaults);
  add_menu(store, "A", {"a0", "a1", "a2"});
  add_menu(store, "B", {"b0"});
  set_text(store.items[0][1].protected_, "y");
  set_text(store.items[0][1].arguments, "y");
  return store;
}

// The rows in which two screens differ, as "row N: TEXT" lines of the first.
std::string differing_rows(const Grid& shown, const Grid& expected) {
  std::string rows;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const int at = row * kScreenColumns + column;
      if (shown[at] == expected[at]) continue;
      std::string text;
      for (int c = 0; c < kScreenColumns; ++c) {
        const char ch = static_cast<char>(shown[row * kScreenColumns + c] & 0xFF);
        text += ch == '\0' ? ' ' : ch;
      }
      rows += "row " + std::to_string(row) + ": " + text + "\n";
      break;
    }
  }
  return rows;
}

// Keys in order; text as typed.
std::vector<KeyCode> keys_of(std::initializer_list<std::vector<KeyCode>> parts) {
  std::vector<KeyCode> all;
  for (const std::vector<KeyCode>& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}
std::vector<KeyCode> typed(const std::string& text) {
  return std::vector<KeyCode>(text.begin(), text.end());
}
std::vector<KeyCode> enters(int count) {
  return std::vector<KeyCode>(static_cast<std::size_t>(count), key::kEnter);
}

// The main loop on a data file in a temporary folder, as start-up leaves it.
class EditKeys : public test::TempDirTest {
 protected:
  HeadlessBackend backend{1700000000};
  Console console{backend};
  App app{console, default_store(kColourDefaults)};
  Selection selection{};

  // Opens `on_disk` with the highlight at `at`, the screen drawn whole.
  void open(const MenuStore& on_disk, Selection at, bool extended) {
    write_bytes(kDataFileName, expand_newlines(encode_store(on_disk)));
    console.set_video_mode(kColourMode);
    app.store = default_store(kColourDefaults);
    ASSERT_EQ(app.data_file.load(app.store).result, LoadResult::loaded);
    app.extended_keys = extended;
    selection = at;
    fill_screen(console, app.store);
    draw_frame(console, app.store);
    show_status(console, app.store);
    show_clock(console, app.store, backend.now());
  }
  void keys(const std::vector<KeyCode>& list) {
    for (KeyCode k : list) backend.push_key(k);
  }
  // Runs the main loop until the script has run out; false when it ended.
  bool loop() {
    try {
      main_loop(app, selection);
      return false;
    } catch (const HeadlessBackend::ScriptEnded&) {
      return true;
    }
  }
  MenuStore saved_store() {
    MenuStore store = default_store(kColourDefaults);
    load_store(store, kDataFileName);
    return store;
  }
  // The screen when the main loop next waits for a key, kept in `into`.
  void keep_screen(Grid& into) {
    backend.push_action([this, &into] { into = console.grid(); });
  }
  // The status area's rows, blanks at the ends of each dropped.
  std::vector<std::string> status_rows() const {
    std::vector<std::string> rows;
    for (int r = 20; r <= 23; ++r) {
      std::string line = console.row_text(r).substr(1, 77);
      line.erase(line.find_last_not_of(' ') + 1);
      line.erase(0, line.find_first_not_of(' '));
      rows.push_back(line);
    }
    return rows;
  }
};

// Esc in any form, dialog or prompt: the store, the data file (and hash
// file) and the screen are as before, nothing is launched, no bell rings,
// and the menu goes on.
TEST_F(EditKeys, EscLeavesEveryFormAndDialogWithNothingChanged) {
  const std::vector<KeyCode> to_exit_form = keys_of({{'m'}, enters(3), {' '}});
  const std::vector<KeyCode> to_passwords =
      keys_of({to_exit_form, enters(8), {key::kEnter, ' '}, enters(8)});
  MenuStore with_config_password = three_and_one();
  set_text(with_config_password.config_password, "pw");
  MenuStore with_program_password = three_and_one();
  set_text(with_program_password.program_password, "pw");
  MenuStore quit_with_arguments = three_and_one();
  set_text(quit_with_arguments.exit_entry.arguments, "y");
  MenuStore hashed = three_and_one();
  set_hashed_mark(hashed);
  // Each case's keys end with Esc; `shown` is on the status area then.
  const struct Case {
    const char* what;
    MenuStore store;
    Selection at;
    std::vector<KeyCode> keys;
    const char* shown;
    bool hash_file = false;
  } cases[] = {
      {"menu name form of Edit",
       three_and_one(),
       {1, -1},
       keys_of({{'e'}, typed("XY")}),
       "Menu Name: BXY"},
      {"menu name form of Insert",
       three_and_one(),
       {1, -1},
       keys_of({{key::kInsert}, typed("New")}),
       "Menu Name: New"},
      {"menu name form of the empty slot",
       three_and_one(),
       {2, -1},
       keys_of({{'e'}, typed("C")}),
       "Menu Name: C"},
      {"entry form of Edit, some fields changed",
       three_and_one(),
       {0, 0},
       keys_of({{'e'},
                typed("x"),
                {key::kEnter, key::kBackspace},
                typed("d"),
                {key::kDown},
                typed("sub")}),
       "Drive: d"},
      {"entry form of Edit, asked again after the name was emptied",
       three_and_one(),
       {0, 2},
       keys_of({{'e', key::kBackspace, key::kBackspace}, enters(8), typed("zz")}),
       "Program Name: zz"},
      {"entry form of Insert",
       three_and_one(),
       {0, 1},
       keys_of({{'i'}, typed("new")}),
       "Program Name: new"},
      {"entry form of the empty slot",
       three_and_one(),
       {1, 1},
       keys_of({{'e'}, typed("b1")}),
       "Program Name: b1"},
      {"configuration dialog, its first field",
       three_and_one(),
       {0, -1},
       keys_of({{'m'}, typed("Title")}),
       "Main Title: M A I N   M E N UTitle"},
      {"configuration dialog, before the Exit to Dos form",
       three_and_one(),
       {0, -1},
       keys_of({{'m'}, typed("T"), enters(1), typed("y"), enters(2)}),
       "Enter location of Exit to Dos on next page"},
      {"configuration dialog, the Exit to Dos form",
       three_and_one(),
       {0, -1},
       keys_of({{'m'}, typed("T"), enters(3), {' '}, typed("Leave")}),
       "Program Name: Exit to DosLeave"},
      {"configuration dialog, the delay",
       three_and_one(),
       {0, -1},
       keys_of({to_exit_form, enters(8), typed("99")}),
       "(0=never): 099"},
      {"configuration dialog, the passwords",
       three_and_one(),
       {0, -1},
       keys_of({to_passwords, typed("new"), {key::kEnter}}),
       "Enter password for changes in configuration:"},
      {"configuration dialog, the question after the passwords",
       three_and_one(),
       {0, -1},
       keys_of({to_passwords, typed("new"), enters(2)}),
       "Are the above correct? (Y/N)"},
      {"configuration dialog of a hashed menu, the passwords",
       hashed,
       {0, -1},
       keys_of({to_passwords, typed("new"), {key::kEnter}, typed("other")}),
       "A field left empty keeps the password that is set.",
       true},
      {"configuration dialog of a hashed menu, the question",
       hashed,
       {0, -1},
       keys_of({to_passwords, typed("new"), enters(2)}),
       "Are the above correct? (Y/N)",
       true},
      {"configuration password",
       with_config_password,
       {0, -1},
       keys_of({{'e'}, typed("p")}),
       "Configuration is protected."},
      {"program password of a protected entry",
       with_program_password,
       {0, 1},
       keys_of({{key::kEnter}, typed("p")}),
       "a1 is protected."},
      {"arguments of a launch",
       three_and_one(),
       {0, 1},
       keys_of({{key::kEnter}, typed("-l")}),
       "Arguments: -l"},
      {"arguments of the Exit to Dos entry",
       quit_with_arguments,
       {0, -1},
       keys_of({{key::kEsc}, typed("x")}),
       "Arguments: x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
#ifdef _WIN32
    // Windows cannot check hashes: a hashed menu opens no dialog there.
    if (c.hash_file) continue;
#endif
    std::filesystem::remove(kLaunchScriptName);
    // A program password's hash, no configuration password.
    const std::string hash_text = c.hash_file ? hash_password("prog") + "\n\n" : "";
    if (c.hash_file) write_bytes(kHashFileName, Bytes(hash_text.begin(), hash_text.end()));
    open(c.store, c.at, true);
    if (c.hash_file) {
      ASSERT_EQ(app.data_file.passwords().state, HashState::hashed);
    }
    const MenuStore before = app.store;
    const Bytes file_before = read_bytes(kDataFileName);
    const GateRecord gate_before = app.gate_record;
    const int bells = backend.bells();
    Grid screen_before{};
    keep_screen(screen_before);
    keys(c.keys);
    std::string shown;
    backend.push_action([this, &shown] {
      for (const std::string& row : status_rows()) shown += row + "|";
    });
    keys({key::kEsc});
    EXPECT_TRUE(loop()) << "the menu ended";
    EXPECT_NE(shown.find(c.shown), std::string::npos) << "at Esc: " << shown;
    EXPECT_TRUE(test::same_store(app.store, before));
    EXPECT_EQ(read_bytes(kDataFileName), file_before);
    if (c.hash_file) {
      EXPECT_EQ(read_bytes(kHashFileName), Bytes(hash_text.begin(), hash_text.end()));
    }
    EXPECT_FALSE(exists(kLaunchScriptName));
    EXPECT_EQ(app.gate_record, gate_before) << "Esc is no wrong answer";
    EXPECT_EQ(selection.menu_index, c.at.menu_index);
    EXPECT_EQ(selection.item_index, c.at.item_index);
    EXPECT_EQ(backend.bells(), bells);
    EXPECT_FALSE(app.quit_without_script);
    EXPECT_EQ(differing_rows(console.grid(), screen_before), "");
    std::filesystem::remove(kHashFileName);
  }
}

// With the classic keys Esc, Ctrl-U and Ctrl-L in a field ring the bell and
// the field goes on; at a password prompt and the arguments of a launch too.
TEST_F(EditKeys, ClassicKeysInAFieldRingTheBellAndTheFieldGoesOn) {
  MenuStore with_password = three_and_one();
  set_text(with_password.program_password, "pw");
  open(with_password, {0, -1}, false);
  keys(keys_of(
      {{'e'}, typed("X"), {key::kEsc, key::kCtrlU, key::kCtrlL}, typed("Y"), {key::kEnter}}));
  // a1: its password, then its arguments.
  keys(keys_of({{key::kEnter, key::kDown},
                {key::kEnter},
                typed("p"),
                {key::kEsc},
                typed("w"),
                {key::kEnter},
                typed("-"),
                {key::kEsc, key::kCtrlU},
                typed("l"),
                {key::kEnter}}));
  EXPECT_FALSE(loop()) << "a1 was launched";
  EXPECT_EQ(backend.bells(), 3 + 1 + 2);
  EXPECT_EQ(menu_names(saved_store()), (std::vector<std::string>{"AXY", "B"}));
  const Bytes script = read_bytes(kLaunchScriptName);
  EXPECT_NE(std::string(script.begin(), script.end()).find("true -l\r\n"), std::string::npos);
}

// Ctrl-L, '+', '-', Ctrl-Up and Ctrl-Down with the classic keys: the bell,
// and nothing else, in either column.
TEST_F(EditKeys, ClassicKeysInTheListsRingTheBellOnly) {
  for (const Selection at : {Selection{0, -1}, Selection{0, 1}}) {
    for (const KeyCode k :
         {key::kCtrlL, KeyCode{'+'}, KeyCode{'-'}, key::kCtrlUp, key::kCtrlDown, key::kCtrlU}) {
      SCOPED_TRACE(test::key_names({k}) + " in column " +
                   (at.item_index < 0 ? "menus" : "entries"));
      open(three_and_one(), at, false);
      const Bytes file_before = read_bytes(kDataFileName);
      const MenuStore before = app.store;
      const int bells = backend.bells();
      // A click on the frame, which does nothing: the first frame is out.
      backend.push_mouse(MouseEvent{MouseEvent::Kind::click, 0, 0});
      int full_before = 0;
      backend.push_action([this, &full_before] { full_before = backend.full_frames(); });
      keys({k});
      EXPECT_TRUE(loop());
      EXPECT_EQ(backend.bells(), bells + 1);
      EXPECT_TRUE(test::same_store(app.store, before));
      EXPECT_EQ(read_bytes(kDataFileName), file_before);
      EXPECT_EQ(backend.full_frames(), full_before) << "the whole screen was sent again";
    }
  }
}

// Ctrl-L has the next frame send every cell again, in the lists, in a field
// and on the colour screen; nothing rings.
TEST_F(EditKeys, CtrlLSendsTheWholeScreenAgain) {
  const struct {
    const char* where;
    std::vector<KeyCode> before, after;
  } cases[] = {
      {"lists", {}, {}},
      {"menu name form", {'e'}, {key::kEnter}},
      {"colour screen", {'c'}, {key::kEsc}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    open(three_and_one(), {0, -1}, true);
    const int bells = backend.bells();
    backend.push_mouse(MouseEvent{MouseEvent::Kind::click, 0, 0});
    keys(c.before);
    int full_before = 0;
    int full_after = 0;
    backend.push_action([this, &full_before] { full_before = backend.full_frames(); });
    keys({key::kCtrlL});
    backend.push_action([this, &full_after] { full_after = backend.full_frames(); });
    keys(c.after);
    EXPECT_TRUE(loop());
    EXPECT_EQ(backend.bells(), bells);
    // In the lists the frame after the key is the loop's next, the last;
    // elsewhere the field or the colour screen shows it before the next key.
    EXPECT_EQ((c.after.empty() ? backend.full_frames() : full_after) - full_before, 1);
  }
}

// Ctrl-Up and + move the highlighted menu or entry up, Ctrl-Down and -
// down, the highlight with it; each move is saved at once. Nothing moves
// past the ends, nor the empty slot, and then nothing is written.
TEST_F(EditKeys, MovesOfMenusAndEntriesAreSaved) {
  using Names = std::vector<std::string>;
  const struct Case {
    const char* what;
    Selection at;
    std::vector<KeyCode> keys;
    Names menus, entries_of_first;
    Selection want;
  } cases[] = {
      {"a menu down", {0, -1}, {key::kCtrlDown}, {"B", "A"}, {"b0"}, {1, -1}},
      {"a menu down with -", {0, -1}, {'-'}, {"B", "A"}, {"b0"}, {1, -1}},
      {"a menu up", {1, -1}, {key::kCtrlUp}, {"B", "A"}, {"b0"}, {0, -1}},
      {"a menu up with +", {1, -1}, {'+'}, {"B", "A"}, {"b0"}, {0, -1}},
      {"the first menu up", {0, -1}, {key::kCtrlUp}, {"A", "B"}, {"a0", "a1", "a2"}, {0, -1}},
      {"the last menu down", {1, -1}, {'-'}, {"A", "B"}, {"a0", "a1", "a2"}, {1, -1}},
      {"the empty menu slot", {2, -1}, {'+'}, {"A", "B"}, {"a0", "a1", "a2"}, {2, -1}},
      {"an entry up", {0, 2}, {key::kCtrlUp}, {"A", "B"}, {"a0", "a2", "a1"}, {0, 1}},
      {"an entry down twice",
       {0, 0},
       {'-', key::kCtrlDown},
       {"A", "B"},
       {"a1", "a2", "a0"},
       {0, 2}},
      {"an entry down and up", {0, 1}, {'-', '+'}, {"A", "B"}, {"a0", "a1", "a2"}, {0, 1}},
      {"the first entry up", {0, 0}, {'+'}, {"A", "B"}, {"a0", "a1", "a2"}, {0, 0}},
      {"the last entry down", {0, 2}, {key::kCtrlDown}, {"A", "B"}, {"a0", "a1", "a2"}, {0, 2}},
      {"the empty entry slot", {0, 3}, {key::kCtrlUp}, {"A", "B"}, {"a0", "a1", "a2"}, {0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(three_and_one(), c.at, true);
    const Bytes file_before = read_bytes(kDataFileName);
    keys(c.keys);
    EXPECT_TRUE(loop());
    EXPECT_EQ(backend.bells(), 0);
    EXPECT_EQ(selection.menu_index, c.want.menu_index);
    EXPECT_EQ(selection.item_index, c.want.item_index);
    const MenuStore saved = saved_store();
    EXPECT_TRUE(test::same_store(saved, app.store));
    EXPECT_EQ(menu_names(saved), c.menus);
    EXPECT_EQ(entry_names(saved, 0), c.entries_of_first);
    // The protected entry keeps its fields wherever it goes.
    for (int m = 0; m < saved.menu_count; ++m) {
      for (int k = 0; k < saved.menus[m].item_count; ++k) {
        EXPECT_EQ(flag_yes(saved.items[m][k].protected_),
                  std::string(saved.items[m][k].name) == "a1");
      }
    }
    const bool moved =
        menu_names(saved) != Names{"A", "B"} || entry_names(saved, 0) != Names{"a0", "a1", "a2"};
    if (!moved && c.keys.size() == 1) {
      EXPECT_EQ(read_bytes(kDataFileName), file_before);
    }
    // The lists show the order saved, the highlight on the moved one.
    EXPECT_EQ(console.row_text(kFirstBarRow).substr(kMenuBarLeft + 1, 1), c.menus[0]);
    if (c.want.item_index >= 0 && c.want.item_index < 3) {
      EXPECT_EQ(attribute_of(console.cell(kFirstBarRow + c.want.item_index, kEntryBarLeft)),
                attribute_of(app.store.highlight_colour));
    }
  }
}

// A move is a change: refused with the reason where the menus cannot be
// changed, and behind the configuration password, which a wrong answer or
// Esc does not pass; once given, it is not asked again.
TEST_F(EditKeys, MovesAreRefusedAndGatedAsOtherChanges) {
  MenuStore protected_config = three_and_one();
  set_text(protected_config.config_password, "pw");
  const Bytes unchanged = [&] {
    open(protected_config, {0, -1}, true);
    return read_bytes(kDataFileName);
  }();

  // A kiosk without a configuration password.
  open(three_and_one(), {0, -1}, true);
  app.kiosk = true;
  const Bytes kiosk_file = read_bytes(kDataFileName);
  keys({key::kCtrlDown});
  EXPECT_TRUE(loop());
  EXPECT_EQ(status_rows()[0],
            "The menus cannot be changed here: no configuration password is set.");
  EXPECT_EQ(menu_names(app.store), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(read_bytes(kDataFileName), kiosk_file);
  app.kiosk = false;

  // A wrong password, then Esc at the prompt.
  open(protected_config, {0, -1}, true);
  keys(keys_of({{'-'}, typed("no"), {key::kEnter}}));
  backend.push_seconds(2);
  keys(keys_of({{key::kCtrlDown}, typed("p"), {key::kEsc}}));
  EXPECT_TRUE(loop());
  EXPECT_EQ(menu_names(app.store), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(read_bytes(kDataFileName), unchanged);
  EXPECT_EQ(app.gate_record.in_a_row, 1);

  // The password, once.
  open(protected_config, {0, -1}, true);
  keys(keys_of({{'-'}, typed("pw"), {key::kEnter, key::kCtrlUp, key::kCtrlDown}}));
  EXPECT_TRUE(loop());
  EXPECT_EQ(menu_names(saved_store()), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(selection.menu_index, 1);
}

// With the extended keys a protected entry's name is followed by a blank
// and the mark, in the bar's colours; with the classic keys it is not.
TEST_F(EditKeys, ProtectedEntriesAreMarked) {
  for (const bool extended : {true, false}) {
    SCOPED_TRACE(extended ? "extended" : "classic");
    open(three_and_one(), {0, 1}, extended);
    EXPECT_TRUE(loop());
    const auto entry = [this](int slot) {
      return console.row_text(kFirstBarRow + slot).substr(kEntryBarLeft + 1, 6);
    };
    EXPECT_EQ(entry(0), "a0    ");
    EXPECT_EQ(entry(1), extended ? "a1 *  " : "a1    ");
    EXPECT_EQ(entry(2), "a2    ");
    EXPECT_EQ(attribute_of(console.cell(kFirstBarRow + 1, kEntryBarLeft + 4)),
              attribute_of(app.store.highlight_colour));
  }
}

// The colour screen's status rows: with the extended keys a table of which
// key steps which colour, which each key bears out; with the classic keys
// the one line as ever.
TEST_F(EditKeys, TheColourScreenNamesTheKeyOfEachColour) {
  open(three_and_one(), {0, -1}, false);
  keys({'c'});
  EXPECT_TRUE(loop());
  EXPECT_EQ(status_rows(),
            (std::vector<std::string>{
                "", "Use F1-F8 to configure colors, F9 for defaults, ESC when done.", "", ""}));

  open(three_and_one(), {0, -1}, true);
  keys({'c'});
  EXPECT_TRUE(loop());
  const std::vector<std::string> rows = {
      "            Text   Frame   Menus and entries   Highlight",
      "Background   F1     F3            F5              F7",
      "Foreground   F2     F4            F6              F8",
      "F9 for the default colors; ESC keeps these colors.",
  };
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(console.row_text(20 + r).substr(11, 56),
              rows[r] + std::string(56 - rows[r].size(), ' '));
  }
  // Each key of the table steps the part of the colour word it stands under.
  const struct {
    const char* column;
    CellWord MenuStore::*word;
  } words[] = {{"Text", &MenuStore::text_colour},
               {"Frame", &MenuStore::frame_colour},
               {"Menus and entries", &MenuStore::item_colour},
               {"Highlight", &MenuStore::highlight_colour}};
  for (int n = 1; n <= 8; ++n) {
    const std::string label = 'F' + std::to_string(n);
    const bool background = rows[1].find(label) != std::string::npos;
    const std::size_t at = (background ? rows[1] : rows[2]).find(label);
    ASSERT_NE(at, std::string::npos) << label;
    const auto* under = std::find_if(std::begin(words), std::end(words), [&](const auto& w) {
      const std::size_t start = rows[0].find(w.column);
      return at >= start && at < start + std::strlen(w.column);
    });
    ASSERT_NE(under, std::end(words)) << label;
    MenuStore store = default_store(kColourDefaults);
    const MenuStore before = store;
    ASSERT_TRUE(apply_colour_key(store, false, static_cast<KeyCode>(key::kF1 + ((n - 1) << 8))));
    for (const auto& w : words) {
      SCOPED_TRACE(label + " under " + under->column + ", word " + w.column);
      const int changed = ((store.*w.word) ^ (before.*w.word)) >> 8;
      if (&w != under) {
        EXPECT_EQ(changed, 0);
        continue;
      }
      EXPECT_NE(changed & (background ? 0x70 : 0x0F), 0);
      EXPECT_EQ(changed & (background ? 0x0F : 0x70), 0);
    }
  }
}

}  // namespace
}  // namespace vx
