// The limits of a kiosk session, as `m` and the menu share them: a session
// ends after a time without a key (idle logout) and after a time in all
// (the session limit). `m` keeps both for the session and tells each menu
// it starts how much of each is left; the menu warns before either ends,
// and ends with kSessionOverStatus when one does. The rules live here, on
// times of a monotonic clock, with no clock of their own, so that both
// sides and their tests feed them the time.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace vx {

// Set by `m` for the menu, each a whole number of seconds. The idle limit:
// its length after a key, and how much of it is left as the menu starts
// (less than the length when no key has come since; the length when this
// one is unset). Unset: no idle limit.
constexpr const char* kIdleLogoutVariable = "VELMARIX_IDLE_LOGOUT";
constexpr const char* kIdleLeftVariable = "VELMARIX_IDLE_LEFT";
// The time left until the session ends. Unset: no session limit.
constexpr const char* kSessionLeftVariable = "VELMARIX_SESSION_LEFT";

// The menu's exit status when a limit ended the session: it wrote no launch
// script and saved as on quitting, and `m` ends the session. (3 is Quit
// without a script, kQuitWithoutScriptStatus.)
constexpr int kSessionOverStatus = 4;

// Written by the menu at its end in its working folder when it had an idle
// limit: the whole seconds of it that were left, e.g. "42\n". A screen saver
// that the menu launched goes on using up that time in `m`.
constexpr const char* kIdleReportName = "idle.txt";

// How long before the end each warning stands.
constexpr std::chrono::seconds kIdleWarning{60};
constexpr std::chrono::minutes kSessionWarning{10};

enum class LimitReached { none, idle, session };

// A moment of a monotonic clock, as time since its start.
using MonotonicTime = std::chrono::milliseconds;

// The two limits of one session, or of one menu's part of it.
class SessionLimits {
 public:
  // No limits.
  SessionLimits() = default;
  // Limits that start at `now`. `idle_length`: the idle limit after a key,
  // none for no idle limit; `idle_left` of it is left now. `session_left`:
  // the time until the session ends, none for no session limit.
  SessionLimits(MonotonicTime now, std::optional<std::chrono::seconds> idle_length,
                std::chrono::seconds idle_left, std::optional<std::chrono::seconds> session_left);

  bool any() const { return idle_deadline_.has_value() || session_deadline_.has_value(); }

  // A key, or whatever else shows that someone is there: the idle time
  // starts again.
  void key(MonotonicTime now);
  // The idle time left is `left` from now, as a menu reported it.
  void idle_left(MonotonicTime now, std::chrono::seconds left);

  // Which limit has been reached; the session limit when both have.
  LimitReached reached(MonotonicTime now) const;
  // The warning that stands now, "" for none: in the last kIdleWarning of
  // the idle time, and in the last kSessionWarning of the session (from the
  // start when it is shorter), the one that ends first, the idle one when
  // both end together.
  std::string warning(MonotonicTime now) const;

  std::optional<MonotonicTime> idle_deadline() const { return idle_deadline_; }
  std::optional<MonotonicTime> session_deadline() const { return session_deadline_; }
  std::chrono::seconds idle_length() const { return idle_length_; }

 private:
  std::chrono::seconds idle_length_{0};
  std::optional<MonotonicTime> idle_deadline_;
  std::optional<MonotonicTime> session_deadline_;
};

// Whole seconds from `now` until `deadline`, rounded up; 0 once it has
// passed.
std::int64_t seconds_until(MonotonicTime deadline, MonotonicTime now);

// A variable's value as seconds: nothing when it is unset (null). A value
// that is no plain decimal number reads as 0, a limit already reached, so
// that a damaged value can never lift one. Values beyond any limit's reach
// are held at a ceiling.
std::optional<std::chrono::seconds> parse_limit_seconds(const char* text);

// The idle report's text, and its seconds; nothing when the text is not one.
std::string idle_report_text(std::chrono::seconds left);
std::optional<std::chrono::seconds> parse_idle_report(const std::string& text);

}  // namespace vx
