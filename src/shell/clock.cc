// The clock line.
#include "shell/clock.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "types/local_time.h"

namespace vx {

namespace {

// Indexed by tm_wday, which counts from Sunday as 0, so the order is fixed.
constexpr const char* kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
// Indexed by tm_mon, which runs from 0 for January to 11.
constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};

// No greeting may be longer than this: show_clock subtracts the length unsigned, and a negative
// result would wrap to a huge count of blanks.
constexpr std::size_t kLongestGreeting = 15;  // "Good afternoon!"

// Each bound belongs to the later greeting: hour 6 is already morning, 18 already evening.
const char* greeting(int hour) {
  if (hour < 6) return "Good night!";
  if (hour < 12) return "Good morning!";
  if (hour < 18) return "Good afternoon!";
  return "Good evening!";
}

}  // namespace

void show_clock(Console& console, const MenuStore& store, std::int64_t time, ClockDetail detail) {
  const std::tm local = local_time(time);
  const bool minutes = detail == ClockDetail::minutes;
  console.set_text_attribute(attribute_of(store.text_colour));
  console.move_cursor(10, 22);
  const char* hello = greeting(local.tm_hour);
  console.put_text(hello);
  if (minutes) {
    // Blanks over what is left of a longer greeting ("Good afternoon!"
    // before "Good evening!"), which a reader would read out.
    const std::string rest(kLongestGreeting - std::strlen(hello), ' ');
    console.put_text(rest.c_str());
  }

  // The trailing blanks wipe the end of a longer date: "Thursday, October 1" is four characters
  // shorter than "Wednesday, September 30". After a long date they reach past column 62, so the
  // clock has to be written after this.
  std::string date = std::string(kWeekdays[local.tm_wday]) + ", " + kMonths[local.tm_mon] + " " +
                     std::to_string(local.tm_mday) + ", " + std::to_string(local.tm_year + 1900) +
                     "        ";
  console.move_cursor(30, 22);
  console.put_text(date.c_str());

  bool military = flag_yes(store.military_time);
  // On the twelve-hour clock 0 and 12 both show as 12, and 13 as 1.
  int hour = military ? local.tm_hour : (local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12);
  char clock[16];
  // The blank after PM covers the leftover M when "12:59:59 PM" becomes "1:00:00 PM".
  const char* half = military ? "" : (local.tm_hour >= 12 ? "PM " : "AM ");
  if (minutes) {
    std::snprintf(clock, sizeof clock, "%d:%02d %s", hour, local.tm_min, half);
  } else {
    std::snprintf(clock, sizeof clock, "%d:%02d:%02d %s", hour, local.tm_min, local.tm_sec, half);
  }
  console.move_cursor(62, 22);
  console.put_text(clock);
}

}  // namespace vx
