// Signal sets and default actions, for the menu's terminal and for m alike.
// restore_default is async-signal-safe: a handler may call it.
#pragma once

#include <signal.h>

#include <initializer_list>

namespace vx {

// A set of the given signals.
template <typename Signals>
sigset_t signal_set(const Signals& signals) {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : signals) sigaddset(&set, signal_number);
  return set;
}
inline sigset_t signal_set(std::initializer_list<int> signals) {
  return signal_set<std::initializer_list<int>>(signals);
}

// Gives the signal its default action and unblocks it, so that raising it
// then does what it would have done without this program's handler.
void restore_default(int signal_number);

}  // namespace vx
