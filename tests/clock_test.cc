// The clock line at boundary times.
#include "shell/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "menu_fixture.h"

namespace vx {
namespace {

// Draws the clock line at chosen moments and reads it back from row 22 of a test screen. utc()
// turns a calendar time into the seconds that show_clock takes, and the fixture sets the time zone
// before each test, since the expected hours are UTC hours. The weekday is never filled in, so the
// day names in the expected dates must follow from the seconds alone.
std::int64_t utc(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return test::utc_seconds(t);
}

class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override { test::use_utc(); }
};

// The times sit at the changes of greeting: 5:59:59 still says night, 6:00:00 morning, 12:00:00
// afternoon and 18:00:00 evening. Midnight reads 12 in the 12-hour form but 0 in the 24-hour form.
TEST_F(ClockTest, GreetingDateAndTime) {
  struct Case {
    std::int64_t time;
    bool military;
    const char* greeting;  // at column 10
    const char* date;      // at column 30
    const char* clock;     // at column 62
  } cases[] = {
      {utc(2026, 12, 16, 0, 0, 0), false, "Good night!", "Wednesday, December 16, 2026",
       "12:00:00 AM "},
      {utc(2026, 12, 16, 5, 59, 59), false, "Good night!", "Wednesday, December 16, 2026",
       "5:59:59 AM "},
      {utc(2026, 12, 16, 6, 0, 0), false, "Good morning!", "Wednesday, December 16, 2026",
       "6:00:00 AM "},
      {utc(2026, 12, 16, 12, 0, 0), false, "Good afternoon!", "Wednesday, December 16, 2026",
       "12:00:00 PM "},
      {utc(2026, 12, 16, 13, 7, 3), false, "Good afternoon!", "Wednesday, December 16, 2026",
       "1:07:03 PM "},
      {utc(2026, 12, 16, 18, 0, 0), true, "Good evening!", "Wednesday, December 16, 2026",
       "18:00:00 "},
      {utc(2000, 1, 5, 0, 5, 9), true, "Good night!", "Wednesday, January 5, 2000", "0:05:09  "},
      {utc(2001, 9, 30, 23, 59, 59), true, "Good evening!", "Sunday, September 30, 2001",
       "23:59:59 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "time " << c.time << (c.military ? " 24-hour" : ""));
    test::Screen s;
    set_text(s.app.store.military_time, c.military ? "Y" : "");
    show_clock(s.console, s.app.store, c.time);
    std::string row = s.row(22);
    // The row string counts from 0 and the columns named above from 1, so column 10 is index 9.
    EXPECT_EQ(row.substr(9, std::strlen(c.greeting)), c.greeting);
    EXPECT_EQ(row.substr(29, std::strlen(c.date) + 1), std::string(c.date) + " ");
    EXPECT_EQ(row.substr(61, std::strlen(c.clock)), c.clock);
    EXPECT_EQ(s.console.text_attribute(), 0x07);
  }
}

// 12:59:59 PM takes 11 characters and 1:00:00 PM only 10, so without a blank drawn after it the
// old M would stay at index 71.
TEST_F(ClockTest, TrailingBlankWipesALongerTime) {
  test::Screen s;
  show_clock(s.console, s.app.store, utc(2026, 12, 16, 12, 59, 59));
  show_clock(s.console, s.app.store, utc(2026, 12, 16, 13, 0, 0));
  EXPECT_EQ(s.row(22).substr(61, 13), "1:00:00 PM   ");
}

}  // namespace
}  // namespace vx
