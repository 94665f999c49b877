// Default actions of signals.
#include "protocol/signals.h"

namespace vx {

void restore_default(int signal_number) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  // Unblocked last, so that a signal already pending meets the default action and not the old
  // handler.
  const sigset_t only = signal_set({signal_number});
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

}  // namespace vx
