// The steps of ending a program at a limit.
#include "wrapper/cutoff.h"

#include <signal.h>

namespace vx {

// Supplies the steady clock and works out, from the time passed in and the signals already given,
// the next step of ending a program.
SteadyTime steady_now() {
  return std::chrono::steady_clock::now();
}

CutoffStep CutoffSequence::at(SteadyTime now) {
  if (!hung_up_at_) {
    if (now < deadline_) return CutoffStep{0, deadline_ - now};
    hung_up_at_ = now;
    return CutoffStep{SIGHUP, grace_};
  }
  if (killed_) return CutoffStep{0, std::nullopt};
  // The grace runs from the call that gave SIGHUP, not from the deadline: deadline 100 s, first
  // call at 103 s, grace 10 s, so SIGKILL comes at 113 s.
  const SteadyTime kill_at = *hung_up_at_ + grace_;
  if (now < kill_at) return CutoffStep{0, kill_at - now};
  killed_ = true;
  return CutoffStep{SIGKILL, std::nullopt};
}

}  // namespace vx
