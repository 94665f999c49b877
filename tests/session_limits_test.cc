// A kiosk session's limits: the rules on a given clock.
#include "protocol/session_limits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vx {
namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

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

}  // namespace
}  // namespace vx
