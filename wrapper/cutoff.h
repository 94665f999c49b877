// Ending what m runs at a kiosk's limits (protocol/session_limits.h): a
// program that runs on past a limit is asked to end with SIGHUP, its whole
// process group with it, and killed once a grace period has passed; a wait
// for a key ends at the limit. Time is read from a clock that the caller
// gives, so that tests can drive it.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "protocol/session_limits.h"

namespace vx {

using SteadyTime = std::chrono::steady_clock::time_point;
using SteadyClock = std::function<SteadyTime()>;

// The clock of the running program.
SteadyTime steady_now();
// A moment of the steady clock in the terms of session_limits.h.
inline MonotonicTime monotonic(SteadyTime time) {
  return std::chrono::duration_cast<MonotonicTime>(time.time_since_epoch());
}
inline SteadyTime steady_time(MonotonicTime time) {
  return SteadyTime(std::chrono::duration_cast<SteadyTime::duration>(time));
}

// How long a program that a limit ends has between SIGHUP and SIGKILL: time
// for an editor to save what it holds.
constexpr std::chrono::seconds kEndGrace{10};

// The limits on what one launch script runs, or on one wait of m's own.
struct RunLimits {
  SteadyClock clock;  // unset when there are no limits
  // Programs and waits for a key end here; none for never.
  std::optional<SteadyTime> deadline;
  // The limit that the deadline stands for.
  LimitReached deadline_limit = LimitReached::session;
  // A wait for a key also ends after this long without one, as the idle
  // limit; none for never.
  std::optional<std::chrono::seconds> key_idle;
  std::chrono::milliseconds grace = kEndGrace;
};

// One step of ending a program: a signal to send now (0 for none), and
// how long to wait at most before the next step (none: until the program
// ends).
struct CutoffStep {
  int signal = 0;
  std::optional<std::chrono::nanoseconds> wait;

  bool operator==(const CutoffStep&) const = default;
};

// The steps of ending a program at a deadline: nothing before it; at it,
// SIGHUP; once the grace period has passed after that, SIGKILL; then
// nothing more, the program can only end.
class CutoffSequence {
 public:
  CutoffSequence(SteadyTime deadline, std::chrono::milliseconds grace)
      : deadline_(deadline), grace_(grace) {}

  // The step at `now`; each signal is given once.
  CutoffStep at(SteadyTime now);
  // Whether SIGHUP has been given: the program is being ended.
  bool begun() const { return hung_up_at_.has_value(); }

 private:
  SteadyTime deadline_;
  std::chrono::milliseconds grace_;
  std::optional<SteadyTime> hung_up_at_;
  bool killed_ = false;
};

}  // namespace vx
