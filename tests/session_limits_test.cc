// A kiosk session's limits: the rules on a given clock, and the menu that
// warns over its frame before one ends and ends with its own status when
// one does, from whatever it waits in.
#include "protocol/session_limits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "program_fixture.h"
#include "shell/limit_watch.h"

namespace vx {
namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;
using test::add_menu;

const std::string kIdle60 = "No key for a while: this session ends in 60 s. Press any key to stay.";

TEST(SessionLimits, WarningsAndEndsOnTheClock) {
  const std::optional<seconds> none;
  const struct {
    const char* name;
    std::optional<seconds> idle_length;
    seconds idle_left;
    std::optional<seconds> session_left;
    std::vector<milliseconds> keys;  // when keys came
    milliseconds at;
    std::string warning;
    LimitReached reached;
  } cases[] = {
      {"no limits", none, seconds(0), none, {}, milliseconds(999999999), "", LimitReached::none},
      {"idle, before its warning",
       seconds(120),
       seconds(120),
       none,
       {},
       milliseconds(59999),
       "",
       LimitReached::none},
      {"idle, its warning",
       seconds(120),
       seconds(120),
       none,
       {},
       seconds(60),
       kIdle60,
       LimitReached::none},
      {"idle, seconds rounded up",
       seconds(120),
       seconds(120),
       none,
       {},
       milliseconds(60500),
       kIdle60,
       LimitReached::none},
      {"idle, the last second",
       seconds(120),
       seconds(120),
       none,
       {},
       milliseconds(119001),
       "No key for a while: this session ends in 1 s. Press any key to stay.",
       LimitReached::none},
      {"idle, over", seconds(120), seconds(120), none, {}, seconds(120), "", LimitReached::idle},
      {"idle, a key starts it again",
       seconds(120),
       seconds(120),
       none,
       {seconds(100)},
       seconds(159),
       "",
       LimitReached::none},
      {"idle, the warning after the key",
       seconds(120),
       seconds(120),
       none,
       {seconds(100)},
       seconds(160),
       kIdle60,
       LimitReached::none},
      {"idle, over after the key",
       seconds(120),
       seconds(120),
       none,
       {seconds(100)},
       seconds(220),
       "",
       LimitReached::idle},
      {"idle, little left at the start",
       seconds(300),
       seconds(30),
       none,
       {},
       seconds(0),
       "No key for a while: this session ends in 30 s. Press any key to stay.",
       LimitReached::none},
      {"idle, the full length after a key",
       seconds(300),
       seconds(30),
       none,
       {seconds(10)},
       seconds(249),
       "",
       LimitReached::none},
      {"session, before its warning",
       none,
       seconds(0),
       minutes(15),
       {},
       milliseconds(5 * 60000 - 1),
       "",
       LimitReached::none},
      {"session, 10 minutes",
       none,
       seconds(0),
       minutes(15),
       {},
       minutes(5),
       "This session ends in 10 minutes.",
       LimitReached::none},
      {"session, minutes rounded up",
       none,
       seconds(0),
       minutes(15),
       {},
       seconds(9 * 60 + 1),
       "This session ends in 6 minutes.",
       LimitReached::none},
      {"session, 5 minutes",
       none,
       seconds(0),
       minutes(15),
       {},
       minutes(10),
       "This session ends in 5 minutes.",
       LimitReached::none},
      {"session, 1 minute",
       none,
       seconds(0),
       minutes(15),
       {},
       minutes(14),
       "This session ends in 1 minute.",
       LimitReached::none},
      {"session, the last second",
       none,
       seconds(0),
       minutes(15),
       {},
       milliseconds(15 * 60000 - 1),
       "This session ends in 1 minute.",
       LimitReached::none},
      {"session, over", none, seconds(0), minutes(15), {}, minutes(15), "", LimitReached::session},
      {"session, keys do not lengthen it",
       none,
       seconds(0),
       minutes(15),
       {minutes(14)},
       minutes(15),
       "",
       LimitReached::session},
      {"session shorter than the warning, at the start",
       none,
       seconds(0),
       seconds(90),
       {},
       seconds(0),
       "This session ends in 2 minutes.",
       LimitReached::none},
      {"both, only the session's warning stands",
       seconds(120),
       seconds(120),
       seconds(100),
       {},
       seconds(50),
       "This session ends in 1 minute.",
       LimitReached::none},
      {"both, the session ends first",
       seconds(120),
       seconds(120),
       seconds(100),
       {},
       seconds(61),
       "This session ends in 1 minute.",
       LimitReached::none},
      {"both, the idle time ends first",
       seconds(100),
       seconds(100),
       minutes(10),
       {},
       seconds(50),
       "No key for a while: this session ends in 50 s. Press any key to stay.",
       LimitReached::none},
      {"both end together: the idle warning",
       seconds(60),
       seconds(60),
       seconds(60),
       {},
       seconds(0),
       kIdle60,
       LimitReached::none},
      {"both over: the session's time",
       seconds(10),
       seconds(10),
       seconds(10),
       {},
       seconds(10),
       "",
       LimitReached::session},
  };
  // Any moment of the clock may be the start.
  const MonotonicTime start(123456789);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SessionLimits limits(start, c.idle_length, c.idle_left, c.session_left);
    EXPECT_EQ(limits.any(), c.idle_length.has_value() || c.session_left.has_value());
    for (milliseconds key : c.keys) limits.key(start + key);
    EXPECT_EQ(limits.warning(start + c.at), c.warning);
    EXPECT_EQ(limits.reached(start + c.at), c.reached);
    EXPECT_LE(c.warning.size(), 76u);
  }
}

// m sets the idle time left from the menu's report.
TEST(SessionLimits, TheIdleTimeLeftAsReported) {
  SessionLimits limits(MonotonicTime(0), seconds(100), seconds(100), std::nullopt);
  limits.idle_left(MonotonicTime(seconds(10)), seconds(5));
  EXPECT_EQ(limits.reached(MonotonicTime(milliseconds(14999))), LimitReached::none);
  EXPECT_EQ(limits.reached(MonotonicTime(seconds(15))), LimitReached::idle);
  // Without an idle limit there is nothing to set.
  SessionLimits session_only(MonotonicTime(0), std::nullopt, seconds(0), seconds(100));
  session_only.idle_left(MonotonicTime(0), seconds(5));
  EXPECT_FALSE(session_only.idle_deadline().has_value());
}

TEST(SessionLimits, VariablesReportAndRounding) {
  const struct {
    const char* text;
    std::optional<seconds> value;
  } variables[] = {
      {nullptr, std::nullopt},
      {"0", seconds(0)},
      {"42", seconds(42)},
      // A damaged value is a limit already reached, never none.
      {"", seconds(0)},
      {"4x", seconds(0)},
      {"-1", seconds(0)},
      {" 5", seconds(0)},
      {"99999999999999999999", seconds(1000000000)},
  };
  for (const auto& v : variables) {
    EXPECT_EQ(parse_limit_seconds(v.text), v.value) << (v.text ? v.text : "unset");
  }

  EXPECT_EQ(idle_report_text(seconds(42)), "42\n");
  EXPECT_EQ(idle_report_text(seconds(-3)), "0\n");
  EXPECT_EQ(parse_idle_report("42\n"), seconds(42));
  for (const char* bad : {"42", "x\n", "\n", "", "4 2\n"}) {
    EXPECT_EQ(parse_idle_report(bad), std::nullopt) << bad;
  }

  EXPECT_EQ(seconds_until(MonotonicTime(1000), MonotonicTime(0)), 1);
  EXPECT_EQ(seconds_until(MonotonicTime(1001), MonotonicTime(0)), 2);
  EXPECT_EQ(seconds_until(MonotonicTime(5000), MonotonicTime(5000)), 0);
  EXPECT_EQ(seconds_until(MonotonicTime(0), MonotonicTime(5000)), 0);
}

constexpr std::int64_t kStart = 1700000000;

// The whole menu with the limits m hands over.
class LimitedMenu : public test::ProgramTest {
 protected:
  // A fresh clock and script for another run of the program, with the
  // limits of `settings` and `waited` seconds before anything else.
  void restart(int waited) {
    backend = HeadlessBackend{kStart};
    backend.push_seconds(waited);
    std::filesystem::remove(kLaunchScriptName);
    std::filesystem::remove(kIdleReportName);
  }
  // The frame's bottom row as shown.
  std::string shown_bottom() const { return Console::grid_row_text(backend.shown(), kWarningRow); }
  // Whether the screen shows the grid as written, with no warning over it.
  bool nothing_over_the_grid() const { return backend.shown() == console.grid(); }
  std::string idle_report() {
    Bytes b = read_bytes(kIdleReportName);
    return std::string(b.begin(), b.end());
  }
};

TEST_F(LimitedMenu, WarningsStandOverTheFramesBottomRowAtTheirTimes) {
  const std::optional<seconds> none;
  const struct {
    const char* name;
    std::optional<seconds> idle;
    std::optional<seconds> left;  // of the idle time
    std::optional<seconds> session;
    int waited;
    std::string warning;  // "" for none
  } cases[] = {
      {"idle, a second before its warning", seconds(100), none, none, 39, ""},
      {"idle, its warning", seconds(100), none, none, 40, kIdle60},
      {"idle, counting down", seconds(100), none, none, 99,
       "No key for a while: this session ends in 1 s. Press any key to stay."},
      {"idle, carried over from an earlier menu", seconds(300), seconds(50), none, 1,
       "No key for a while: this session ends in 49 s. Press any key to stay."},
      {"session, before its warning", none, none, seconds(660), 59, ""},
      {"session, 10 minutes", none, none, seconds(660), 60, "This session ends in 10 minutes."},
      {"session, 5 minutes", none, none, seconds(660), 360, "This session ends in 5 minutes."},
      {"session, 1 minute", none, none, seconds(660), 600, "This session ends in 1 minute."},
      {"session shorter than the warning, from the start", none, none, seconds(240), 1,
       "This session ends in 4 minutes."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    idle_logout = c.idle;
    idle_left = c.left;
    session_left = c.session;
    restart(c.waited);
    run();
    ASSERT_FALSE(ended);
    EXPECT_EQ(backend.now(), kStart + c.waited);
    // The grid keeps its frame; only the screen shows the warning, centred
    // between the corners in the highlight's colours.
    EXPECT_EQ(console.row_text(kWarningRow).substr(1, 77), std::string(77, '\xCD'));
    if (c.warning.empty()) {
      EXPECT_TRUE(nothing_over_the_grid());
      continue;
    }
    const std::string text = " " + c.warning + " ";
    const std::size_t column = (79 - text.size()) / 2;
    EXPECT_EQ(shown_bottom().substr(column, text.size()), text);
    EXPECT_EQ(attribute_of(backend.shown()[kWarningRow * kScreenColumns + column]),
              attribute_of(default_store(kColourDefaults).highlight_colour));
    for (int row = 0; row < kScreenRows; ++row) {
      if (row == kWarningRow) continue;
      EXPECT_EQ(Console::grid_row_text(backend.shown(), row), console.row_text(row)) << row;
    }
  }
}

// Any key ends the idle warning at once and starts the idle time again; the
// screen is then exactly what it would have been without a limit.
TEST_F(LimitedMenu, AKeyEndsTheIdleWarningAndLeavesTheScreenAsItWas) {
  idle_logout = seconds(100);
  restart(50);
  run();
  EXPECT_NE(shown_bottom().find("ends in 50 s."), std::string::npos) << shown_bottom();

  const auto script = [this](int after) {
    restart(50);
    keys({'x'});
    backend.push_seconds(after);
  };
  script(5);
  run();
  ASSERT_FALSE(ended);
  EXPECT_TRUE(nothing_over_the_grid());
  const Grid limited = backend.shown();
  // The same keys and time without limits.
  idle_logout.reset();
  script(5);
  run();
  EXPECT_EQ(backend.shown(), limited);

  // The idle time counts again from the key.
  idle_logout = seconds(100);
  script(40);
  run();
  EXPECT_NE(shown_bottom().find(kIdle60), std::string::npos) << shown_bottom();
}

// At a limit the menu ends with its own status, writes no script and
// leaves no idle report.
TEST_F(LimitedMenu, AtALimitTheMenuEndsWithItsOwnStatus) {
  const std::optional<seconds> none;
  const struct {
    const char* name;
    std::optional<seconds> idle;
    std::optional<seconds> left;
    std::optional<seconds> session;
    std::vector<int> keys_at;  // seconds after the start
    int ends_at;
  } cases[] = {
      {"idle", seconds(30), none, none, {}, 30},
      {"idle, after the last key", seconds(30), none, none, {10, 20}, 50},
      {"idle, carried over", seconds(30), seconds(5), none, {}, 5},
      {"session", none, none, seconds(20), {}, 20},
      {"session, keys or not", seconds(15), none, seconds(20), {10}, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    idle_logout = c.idle;
    idle_left = c.left;
    session_left = c.session;
    restart(1);
    int at = 1;
    for (int key_at : c.keys_at) {
      backend.push_seconds(key_at - at);
      keys({'x'});
      at = key_at;
    }
    backend.push_seconds(1000);
    run();
    ASSERT_TRUE(ended);
    EXPECT_EQ(status, kSessionOverStatus);
    EXPECT_EQ(backend.now(), kStart + c.ends_at);
    EXPECT_FALSE(exists(kLaunchScriptName));
    EXPECT_FALSE(exists(kIdleReportName));
  }
}

// A password prompt waits inside the limits as the main loop does: the
// warning stands over the frame while the prompt keeps the status area, and
// the session ends in the middle of the answer. So does a dialog, and what
// it had half done is never saved.
TEST_F(LimitedMenu, LimitsHoldInADialogToo) {
  save_config_password("cfg");
  session_left = seconds(30);
  const auto script = [this](int waited) {
    restart(1);
    keys({'M'});
    text("cf");
    backend.push_seconds(waited);
  };
  script(20);
  run();
  ASSERT_FALSE(ended);
  EXPECT_NE(row(23).find("Type password:"), std::string::npos) << row(23);
  EXPECT_NE(shown_bottom().find("This session ends in 1 minute."), std::string::npos);

  script(1000);
  run();
  ASSERT_TRUE(ended);
  EXPECT_EQ(status, kSessionOverStatus);
  EXPECT_EQ(backend.now(), kStart + 30);

  // The configuration dialog, its first field, the title, half typed.
  restart(1);
  keys({'M'});
  text("cfg");
  keys({key::kEnter});
  text("HALF");
  backend.push_seconds(1000);
  run();
  ASSERT_TRUE(ended);
  EXPECT_EQ(status, kSessionOverStatus);
  EXPECT_STREQ(saved_store().title, default_store(kColourDefaults).title);
}

// The idle time left goes to m with a launch, for the screen saver to use
// up: what was left when the idle time launched it, all of it after S.
TEST_F(LimitedMenu, TheIdleTimeLeftIsReportedAtALaunch) {
  MenuStore store = default_store(kColourDefaults);
  store.saver_seconds = 20;
  save_data(store);
  idle_logout = seconds(100);
  restart(30);
  run();
  ASSERT_TRUE(ended);
  EXPECT_EQ(status, 0);
  EXPECT_NE(script().find("Loading Screen Saver"), std::string::npos);
  EXPECT_EQ(backend.now(), kStart + 21);
  EXPECT_EQ(idle_report(), "79\n");

  restart(10);
  keys({'S'});
  run();
  ASSERT_TRUE(ended);
  EXPECT_EQ(idle_report(), "100\n");

  // No idle limit, no report.
  idle_logout.reset();
  session_left = seconds(1000);
  restart(10);
  keys({'S'});
  run();
  ASSERT_TRUE(ended);
  EXPECT_FALSE(exists(kIdleReportName));
}

// A menu without limits, as every menu outside a kiosk, waits for ever and
// shows nothing over its frame.
TEST_F(LimitedMenu, WithoutLimitsTheMenuWaitsForEver) {
  MenuStore store = default_store(kColourDefaults);
  add_menu(store, "A", {"a"});
  save_data(store);
  restart(7200);
  run();
  ASSERT_FALSE(ended);
  EXPECT_TRUE(nothing_over_the_grid());
  restart(60);
  keys({key::kEsc});
  run();
  ASSERT_TRUE(ended);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(exists(kIdleReportName));
}

}  // namespace
}  // namespace vx
