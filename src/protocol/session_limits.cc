// The rules of a kiosk session's limits.
#include "protocol/session_limits.h"

namespace vx {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Far beyond any limit the settings allow (a week), far below overflow
// once counted in milliseconds.
constexpr std::int64_t kSecondsCeiling = 1000000000;

// Takes digits only: an empty text, a sign or a blank gives nothing. Digits stop being added once
// the value reaches kSecondsCeiling, so the largest step is 999999999 * 10 + 9, which fits 64
// bits. Later characters are still checked, so a long number that ends in a letter is refused too.
std::optional<std::int64_t> parse_decimal(const std::string& text) {
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    if (value < kSecondsCeiling) value = value * 10 + (c - '0');
  }
  return value < kSecondsCeiling ? value : kSecondsCeiling;
}

// Milliseconds until the deadline, or nothing when there is none or it has
// passed.
std::optional<milliseconds> left_until(const std::optional<MonotonicTime>& deadline,
                                       MonotonicTime now) {
  if (!deadline || *deadline <= now) return std::nullopt;
  return *deadline - now;
}

std::string idle_warning(milliseconds left) {
  // Rounded up, so 1 ms left reads as 1 s and 59001 ms as 60 s. left_until passes on only times
  // above zero, so the count is at least 1.
  const std::int64_t count = (left.count() + 999) / 1000;
  return "No key for a while: this session ends in " + std::to_string(count) +
         " s. Press any key to stay.";
}

std::string session_warning(milliseconds left) {
  const std::int64_t minutes = (left.count() + 59999) / 60000;
  return "This session ends in " + std::to_string(minutes) +
         (minutes == 1 ? " minute." : " minutes.");
}

}  // namespace

SessionLimits::SessionLimits(MonotonicTime now, std::optional<seconds> idle_length,
                             seconds idle_left, std::optional<seconds> session_left)
    : idle_length_(idle_length.value_or(seconds::zero())) {
  // Without an idle length there is no deadline, and idle_left is ignored.
  if (idle_length) idle_deadline_ = now + idle_left;
  if (session_left) session_deadline_ = now + *session_left;
}

void SessionLimits::key(MonotonicTime now) {
  // Restarts a running limit but never creates one. A deadline that has already passed is moved on
  // as well, so reached must be asked before the key is counted.
  if (idle_deadline_) idle_deadline_ = now + idle_length_;
}

void SessionLimits::idle_left(MonotonicTime now, seconds left) {
  if (idle_deadline_) idle_deadline_ = now + left;
}

LimitReached SessionLimits::reached(MonotonicTime now) const {
  if (session_deadline_ && now >= *session_deadline_) return LimitReached::session;
  if (idle_deadline_ && now >= *idle_deadline_) return LimitReached::idle;
  return LimitReached::none;
}

std::string SessionLimits::warning(MonotonicTime now) const {
  std::optional<milliseconds> idle = left_until(idle_deadline_, now);
  std::optional<milliseconds> session = left_until(session_deadline_, now);
  // Each time is dropped before the two are compared. With 5 minutes idle and 9 minutes of session
  // left, the session warning shows although the idle limit ends first.
  if (idle && *idle > kIdleWarning) idle.reset();
  if (session && *session > kSessionWarning) session.reset();
  if (idle && (!session || *idle <= *session)) return idle_warning(*idle);
  if (session) return session_warning(*session);
  return std::string();
}

std::int64_t seconds_until(MonotonicTime deadline, MonotonicTime now) {
  if (deadline <= now) return 0;
  return ((deadline - now).count() + 999) / 1000;
}

std::optional<seconds> parse_limit_seconds(const char* text) {
  if (text == nullptr) return std::nullopt;
  // "12x" and "" both become 0, which puts the deadline at the starting moment, so reached reports
  // it at once.
  return seconds(parse_decimal(text).value_or(0));
}

std::string idle_report_text(seconds left) {
  // Held at 0 because parse_idle_report takes no minus sign.
  return std::to_string(left.count() > 0 ? left.count() : 0) + "\n";
}

std::optional<seconds> parse_idle_report(const std::string& text) {
  // The line feed proves the report is whole: "42\n" cut short to "4" is refused, not read as 4
  // seconds.
  if (text.empty() || text.back() != '\n') return std::nullopt;
  const std::optional<std::int64_t> value = parse_decimal(text.substr(0, text.size() - 1));
  if (!value) return std::nullopt;
  return seconds(*value);
}

}  // namespace vx
