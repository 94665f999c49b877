// Accessible mode: the cursor on the highlight, the highlight marked, a
// screen that changes only when the user acts, lines in ASCII, and the
// variable and the preference that turn it on (m's option is tested with
// the wrapper's environment).
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "program_fixture.h"
#include "screen/painter.h"
#include "shell/clock.h"
#include "shell/command_line.h"
#include "shell/keys_screen.h"

namespace vx {
namespace {

using test::add_menu;
using Cursor = HeadlessBackend::Cursor;

// Where the cursor stands on a highlighted name (0-based grid cells): one
// cell into its bar, after the mark.
Cursor on_menu(int slot) {
  return Cursor{kFirstBarRow + slot, kMenuBarLeft + 1, true};
}
Cursor on_entry(int slot) {
  return Cursor{kFirstBarRow + slot, kEntryBarLeft + 1, true};
}

std::string cursor_text(const Cursor& c) {
  return std::to_string(c.row) + "," + std::to_string(c.column) +
         (c.visible ? " shown" : " hidden");
}

// The cells of the bars' first columns that hold the mark, as "m2" and
// "e0" (menu bar 2, entry bar 0).
std::vector<std::string> marks(const Console& console) {
  std::vector<std::string> found;
  for (int slot = 0; slot < kMaxMenus; ++slot) {
    for (const auto& [column, name] : {std::pair{kMenuBarLeft, "m"}, {kEntryBarLeft, "e"}}) {
      if ((console.cell(kFirstBarRow + slot, column) & 0xFF) == kHighlightMark) {
        found.push_back(name + std::to_string(slot));
      }
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

TEST(AccessiblePainter, TheMarkFollowsTheHighlightAndLeavesTheBarItWasOn) {
  test::Screen s;
  s.console.set_accessible(true);
  add_menu(s.app.store, "Tools", {"Clock"});
  add_menu(s.app.store, "Games", {"Alpha", "Beta"});
  add_menu(s.app.store, "Vault", {"Secret"});
  const struct {
    std::int8_t menu, entry;
    std::vector<std::string> marks;
    Cursor cursor;
  } steps[] = {
      {0, -1, {"m0"}, on_menu(0)},       {1, -1, {"m1"}, on_menu(1)},
      {1, 0, {"e0", "m1"}, on_entry(0)}, {1, 1, {"e1", "m1"}, on_entry(1)},
      {1, -1, {"m1"}, on_menu(1)},       {3, -1, {"m3"}, on_menu(3)},
      {2, -1, {"m2"}, on_menu(2)},
  };
  // One after the other on the same console: each drawing takes the
  // earlier mark away.
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << int{step.menu} << "," << int{step.entry});
    draw_lists(s.console, s.app.store, step.menu, step.entry);
    EXPECT_EQ(marks(s.console), step.marks);
    // In the highlight's colour, in the bar's blank first cell.
    const int row = kFirstBarRow + (step.entry >= 0 ? step.entry : step.menu);
    const int column = step.entry >= 0 ? kEntryBarLeft : kMenuBarLeft;
    EXPECT_EQ(s.console.cell(row, column), (s.app.store.highlight_colour & 0xFF00) | '>');
    EXPECT_EQ(s.console.cursor_y() - 1, step.cursor.row);
    EXPECT_EQ(s.console.cursor_x() - 1, step.cursor.column);
  }
  // The names are where they always were.
  EXPECT_EQ(s.row(kFirstBarRow + 3).substr(kMenuBarLeft, 7), ">Vault ");

  test::Screen classic;
  add_menu(classic.app.store, "Tools", {"Clock"});
  draw_lists(classic.console, classic.app.store, 0, 0);
  EXPECT_TRUE(marks(classic.console).empty());
}

TEST(AccessiblePainter, FramesAndArrowsAreAscii) {
  test::Screen s;
  s.console.set_accessible(true);
  fill_screen(s.console, s.app.store);
  draw_frame(s.console, s.app.store);
  show_status(s.console, s.app.store);
  const std::string bar(38, '-');
  EXPECT_EQ(s.row(1).substr(0, 79), "+" + bar + "+" + bar + "+");
  EXPECT_EQ(s.row(2).substr(0, 79), "|" + std::string(38, ' ') + "|" + std::string(38, ' ') + "|");
  EXPECT_EQ(s.row(20).substr(0, 79), "+" + bar + "+" + bar + "+");
  EXPECT_EQ(s.row(25).substr(0, 79), "+" + std::string(77, '-') + "+");
  EXPECT_EQ(s.row(24).substr(0, 79),
            "|  ^ v > < HOME END ESC ENTER Delete Insert Edit Colors MenuCfg Quit SaveScr  |");
  // In the frame's colour, as before.
  EXPECT_EQ(s.console.cell(0, 0), (s.app.store.frame_colour & 0xFF00) | '+');

  // The keys screen draws its own frame the same way, and the cursor waits
  // at the top of its list.
  s.backend.push_key('x');
  show_keys_screen(s.console, s.app.store);
  const Grid& shown = s.backend.shown();
  EXPECT_EQ(Console::grid_row_text(shown, 0).substr(0, 3), "+--");
  EXPECT_EQ(Console::grid_row_text(shown, 10)[0], '|');
  EXPECT_EQ(Console::grid_row_text(shown, 24).substr(76, 3), "--+");
  // Character 0, of the store's colour words, shows as a blank.
  std::string outside_ascii;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns - 1; ++column) {
      const int code = shown[row * kScreenColumns + column] & 0xFF;
      if (code != 0 && (code < 0x20 || code >= 0x7F)) {
        outside_ascii += ' ';
        outside_ascii += std::to_string(row);
        outside_ascii += ',';
        outside_ascii += std::to_string(column);
      }
    }
  }
  EXPECT_EQ(outside_ascii, "");
  EXPECT_EQ(s.backend.cursor(), (Cursor{2, 3, true}));
}

TEST(AccessibleClock, HoursAndMinutesChangeTheLineOnlyAtTheMinute) {
  test::use_utc();
  test::Screen s;
  // 1700000000 is 22:13:20; 1699984740 is 17:59:00 on the same day.
  const std::int64_t before_six = 1699984740;
  show_clock(s.console, s.app.store, before_six, ClockDetail::minutes);
  const std::string line = s.row(22);
  EXPECT_EQ(line.substr(9, 16), "Good afternoon! ");
  EXPECT_EQ(line.substr(61, 9), "5:59 PM  ");
  for (int second = 1; second < 60; ++second) {
    show_clock(s.console, s.app.store, before_six + second, ClockDetail::minutes);
    ASSERT_EQ(s.row(22), line) << "second " << second;
  }
  // The minute and the greeting change together; nothing of the longer
  // greeting is left.
  show_clock(s.console, s.app.store, before_six + 60, ClockDetail::minutes);
  EXPECT_EQ(s.row(22).substr(9, 16), "Good evening!   ");
  EXPECT_EQ(s.row(22).substr(61, 9), "6:00 PM  ");

  test::Screen military;
  set_text(military.app.store.military_time, "Y");
  show_clock(military.console, military.app.store, 1700000000, ClockDetail::minutes);
  EXPECT_EQ(military.row(22).substr(61, 9), "22:13    ");
}

class AccessibleRun : public test::ProgramTest {
 protected:
  // Tools (Clock), Games (Alpha, Beta) and Vault (Secret, protected by the
  // program password "zoo").
  void SetUp() override {
    ProgramTest::SetUp();
    test::use_utc();
    preferences.accessible = true;
    save_menus(0);
  }
  void save_menus(std::int16_t saver_seconds) {
    MenuStore store = default_store(kColourDefaults);
    add_menu(store, "Tools", {"Clock"});
    add_menu(store, "Games", {"Alpha", "Beta"});
    add_menu(store, "Vault", {"Secret"});
    set_text(store.items[2][0].protected_, "y");
    set_text(store.program_password, "zoo");
    store.saver_seconds = saver_seconds;
    save_data(store);
  }
  // Checks, when the program next asks for input, where the cursor was last
  // shown. In the main loop a second is let pass first, so that the wait
  // after the key has shown the screen.
  void expect_cursor(const Cursor& want, const std::string& where, bool in_main_loop = true) {
    if (in_main_loop) backend.push_seconds(1);
    backend.push_action([this, want, where] {
      EXPECT_EQ(cursor_text(backend.cursor()), cursor_text(want)) << where;
    });
  }
};

TEST_F(AccessibleRun, TheCursorStandsOnTheHighlightAndWhereTypingGoes) {
  expect_cursor(on_menu(0), "at the start");
  const struct {
    KeyCode key;
    Cursor cursor;
    const char* what;
  } moves[] = {
      {key::kDown, on_menu(1), "Down"},  {key::kEnter, on_entry(0), "Enter"},
      {key::kDown, on_entry(1), "Down"}, {key::kLeft, on_menu(1), "Left"},
      {key::kEnd, on_menu(2), "End"},    {key::kHome, on_menu(0), "Home"},
      {key::kEnd, on_menu(2), "End"},    {key::kEnter, on_entry(0), "Enter on Vault"},
  };
  for (const auto& move : moves) {
    keys({move.key});
    expect_cursor(move.cursor, move.what);
  }
  // The entry form: after the name in its field, then back on the highlight.
  keys({'E'});
  expect_cursor(Cursor{20, 16 + 6, true}, "in the form's name field", false);
  for (int field = 0; field < 8; ++field) keys({key::kEnter});
  expect_cursor(on_entry(0), "after the form");
  // The password prompt: after "Type password: ", then after what is typed.
  keys({key::kEnter});
  expect_cursor(Cursor{22, 19 + 15, true}, "at the password prompt", false);
  text("x");
  expect_cursor(Cursor{22, 19 + 16, true}, "after a typed character", false);
  keys({key::kEnter});
  backend.push_seconds(1);  // the wait after a wrong password
  expect_cursor(on_entry(0), "after a wrong password");
  run();
  EXPECT_FALSE(ended);
  EXPECT_TRUE(backend.script_done());
  EXPECT_EQ(marks(console), (std::vector<std::string>{"e0", "m2"}));
}

// Idle, the screen changes once, when the minute turns, for 50 seconds;
// idle time never starts the screen saver, though S does.
TEST_F(AccessibleRun, AnIdleMenuChangesNothingButTheMinute) {
  save_menus(5);
  int changes_before = 0;
  backend.push_action([this, &changes_before] { changes_before = backend.changes(); });
  // 22:13:21 to 22:14:11.
  backend.push_seconds(50);
  backend.push_action([this, &changes_before] {
    EXPECT_EQ(backend.changes() - changes_before, 1);
    EXPECT_EQ(console.row_text(21).substr(61, 9), "10:14 PM ");
    EXPECT_EQ(console.row_text(21).substr(9, 13), "Good evening!");
  });
  run();
  EXPECT_FALSE(ended);
  EXPECT_TRUE(backend.script_done());
  EXPECT_FALSE(exists("batch.bat"));

  backend.push_seconds(1);
  keys({'S'});
  run();
  ASSERT_TRUE(ended);
  EXPECT_NE(script().find("Loading Screen Saver"), std::string::npos);
}

// The same idle minute in the classic mode: a change every second, and the
// saver after its delay.
TEST_F(AccessibleRun, ClassicIdleTicksAndStartsTheSaver) {
  preferences.accessible = false;
  save_menus(60);
  int changes_before = 0;
  backend.push_action([this, &changes_before] { changes_before = backend.changes(); });
  backend.push_seconds(50);
  backend.push_action([this, &changes_before] {
    EXPECT_EQ(backend.changes() - changes_before, 50);
    EXPECT_FALSE(backend.cursor().visible);
  });
  backend.push_seconds(20);
  run();
  ASSERT_TRUE(ended);
  EXPECT_NE(script().find("Loading Screen Saver"), std::string::npos);
}

// VELMARIX_ACCESSIBLE turns it on over a preference of no; unset, the
// preference decides; "0" or empty asks for nothing.
TEST_F(AccessibleRun, TheVariableAndThePreference) {
  const struct {
    const char* variable;  // null: unset
    std::optional<bool> preference;
    bool accessible;
  } cases[] = {
      {nullptr, std::nullopt, false}, {nullptr, false, false},   {nullptr, true, true},
      {"1", std::nullopt, true},      {"1", false, true},        {"yes", false, true},
      {"0", std::nullopt, false},     {"", std::nullopt, false}, {"0", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.variable != nullptr ? c.variable : "unset") << " / "
                                    << (c.preference ? (*c.preference ? "yes" : "no") : "none"));
    StartEnvironment environment;
    environment.accessible = c.variable;
    const auto start = read_command_line({"\xFE"}, environment, kUsage);
    ASSERT_TRUE(std::holds_alternative<Invocation>(start));
    Invocation invocation = std::get<Invocation>(start);
    invocation.preferences.accessible = c.preference;
    HeadlessBackend b{1700000000};
    Console con{b};
    b.push_seconds(2);
    EXPECT_THROW(run_menu(con, invocation), HeadlessBackend::ScriptEnded);
    EXPECT_EQ(con.accessible(), c.accessible);
    EXPECT_EQ(b.cursor() == on_menu(0), c.accessible) << cursor_text(b.cursor());
    EXPECT_EQ(Console::grid_row_text(b.shown(), 0)[0], c.accessible ? '+' : '\xC9');
  }
}

}  // namespace
}  // namespace vx
