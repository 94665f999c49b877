// The kiosk's limits while the menu is on screen: a warning over the
// frame's bottom row before one ends, and the end of the menu when one
// does, from whatever wait for a key the menu is in.
#pragma once

#include "protocol/session_limits.h"
#include "screen/console.h"
#include "types/records.h"

namespace vx {

// Thrown out of the wait for input, and out of the dialog that waits, when
// a limit has ended the session.
struct SessionOver {
  LimitReached limit = LimitReached::none;
};

// The grid row that the warning stands on: the frame's bottom line, which
// no dialog writes, so that the warning hides nothing of a prompt.
constexpr int kWarningRow = 24;

class LimitWatch final : public WaitWatch {
 public:
  // `limits` run on the console's monotonic clock; the warning takes the
  // highlight colour of `store` as it is at the time.
  LimitWatch(const SessionLimits& limits, const MenuStore& store)
      : limits_(limits), store_(store) {}

  // Throws SessionOver once a limit is reached; else shows the warning that
  // stands, or none.
  void waiting(Console& console) override;
  // Every key, click or paste starts the idle time again.
  void input(Console& console) override;

  const SessionLimits& limits() const { return limits_; }

 private:
  void show_warning(Console& console, MonotonicTime now) const;

  SessionLimits limits_;
  const MenuStore& store_;
};

}  // namespace vx
