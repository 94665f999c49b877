// The limits of a kiosk session as m keeps them.
#include "wrapper/kiosk_limits.h"

#include <optional>

namespace vx {

namespace {

// Turns a kiosk's idle and session limits into deadlines for the menu, scripts and waits. One
// clock and one limits object serve them all. Key activity and the menu's idle reports update the
// idle side, and each later query computes its answer from that state. A length of zero or less
// means that the limit is not set.
std::optional<std::chrono::seconds> if_set(std::chrono::seconds length) {
  if (length <= std::chrono::seconds::zero()) return std::nullopt;
  return length;
}

}  // namespace

// `limits_` is started from the member `clock_`, because the parameter has been moved from by
// then; `clock_` must therefore be declared first in the class.
KioskLimits::KioskLimits(std::chrono::seconds idle_logout, std::chrono::seconds session_limit,
                         SteadyClock clock)
    : clock_(std::move(clock)),
      limits_(monotonic(clock_()), if_set(idle_logout), idle_logout, if_set(session_limit)) {}

std::vector<std::pair<std::string, std::string>> KioskLimits::menu_variables() const {
  std::vector<std::pair<std::string, std::string>> variables;
  // Both remaining times are measured from this one reading, so they agree with each other.
  const MonotonicTime at = now();
  if (const std::optional<MonotonicTime> idle = limits_.idle_deadline()) {
    variables.emplace_back(kIdleLogoutVariable, std::to_string(limits_.idle_length().count()));
    variables.emplace_back(kIdleLeftVariable, std::to_string(seconds_until(*idle, at)));
  }
  if (const std::optional<MonotonicTime> session = limits_.session_deadline()) {
    variables.emplace_back(kSessionLeftVariable, std::to_string(seconds_until(*session, at)));
  }
  return variables;
}

// Only the session limit bounds the menu here, with kMenuSlack added so that m steps in later than
// the deadline itself.
RunLimits KioskLimits::menu_limits() const {
  RunLimits run;
  if (const std::optional<MonotonicTime> session = limits_.session_deadline()) {
    run.clock = clock_;
    run.deadline = steady_time(*session) + kMenuSlack;
  }
  return run;
}

void KioskLimits::menu_reported(const std::string& report) {
  // A report that does not parse leaves the idle time as it was.
  if (const std::optional<std::chrono::seconds> left = parse_idle_report(report)) {
    limits_.idle_left(now(), *left);
  }
}

RunLimits KioskLimits::ending_at(bool with_idle) const {
  RunLimits run;
  if (!any()) return run;
  run.clock = clock_;
  std::optional<MonotonicTime> deadline = limits_.session_deadline();
  const std::optional<MonotonicTime> idle = limits_.idle_deadline();
  // The earlier deadline wins and sets the reason: idle at 200 s against session at 300 s gives
  // idle, while a tie stays with the session.
  if (with_idle && idle && (!deadline || *idle < *deadline)) {
    deadline = idle;
    run.deadline_limit = LimitReached::idle;
  }
  if (deadline) run.deadline = steady_time(*deadline);
  return run;
}

RunLimits KioskLimits::script_limits(bool saver) const {
  RunLimits run = ending_at(saver);
  // Outside the saver, the idle limit does not cut a running program; it bounds each wait for a
  // key instead.
  if (!saver && limits_.idle_deadline()) run.key_idle = limits_.idle_length();
  return run;
}

RunLimits KioskLimits::wait_limits() const {
  return ending_at(true);
}

void KioskLimits::activity() {
  limits_.key(now());
}

LimitReached KioskLimits::reached() const {
  return limits_.reached(now());
}

std::string KioskLimits::end_message(LimitReached limit) const {
  if (limit == LimitReached::idle) {
    return "m-kiosk: the session ended after " + duration_words(limits_.idle_length()) +
           " without a key.";
  }
  return "m-kiosk: the session's time is up.";
}

std::string duration_words(std::chrono::seconds length) {
  const auto count = [](long long n, const char* unit) {
    return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
  };
  const long long seconds = length.count();
  // The largest unit that divides evenly is used: 7200 gives "2 hours", 5400 "90 minutes", 90 "90
  // seconds". Zero divides by everything, so it is kept for "0 seconds".
  if (seconds != 0 && seconds % 3600 == 0) return count(seconds / 3600, "hour");
  if (seconds != 0 && seconds % 60 == 0) return count(seconds / 60, "minute");
  return count(seconds, "second");
}

}  // namespace vx
