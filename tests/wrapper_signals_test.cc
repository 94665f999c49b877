// m's table of signals, held against what each signal does to a process
// without a handler, found by raising it in a child rather than taken from
// a list: one that ends a process ends the session in order or is ignored,
// so m never dies of it and leaves its menu behind; a stop never stops a
// kiosk; and a signal that ends nothing is left alone (SIGCHLD ignored, say,
// would lose the ends of m's children).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "protocol/signals.h"
#include "wrapper/session_signals.h"

namespace vx {
namespace {

enum class DefaultAction { ends, stops, nothing };

DefaultAction default_action(int signal_number) {
  const pid_t child = ::fork();
  if (child == 0) {
    // In a group of its own, below its parent's, the group is not orphaned:
    // a stop signal then stops it instead of being dropped.
    ::setpgid(0, 0);
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    restore_default(signal_number);
    ::raise(signal_number);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, WUNTRACED);
  if (WIFSTOPPED(status)) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return DefaultAction::stops;
  }
  return WIFSIGNALED(status) ? DefaultAction::ends : DefaultAction::nothing;
}

std::string name_of(int signal_number, bool kiosk) {
  const char* name = ::sigabbrev_np(signal_number);
  return (name != nullptr ? "SIG" + std::string(name) : "signal " + std::to_string(signal_number)) +
         (kiosk ? " in a kiosk" : " outside a kiosk");
}

TEST(SessionSignals, EverySignalThatWouldEndMEndsTheSessionOrIsIgnored) {
  int ending = 0;
  for (int signal_number = 1; signal_number <= SIGRTMAX; ++signal_number) {
    // Those that cannot be caught, and the C library's own, which it keeps
    // from every program.
    struct sigaction old {};
    if (signal_number == SIGKILL || signal_number == SIGSTOP ||
        ::sigaction(signal_number, nullptr, &old) != 0) {
      continue;
    }
    const DefaultAction action = default_action(signal_number);
    if (action == DefaultAction::ends) ++ending;
    for (bool kiosk : {true, false}) {
      const SignalHandling handling = signal_handling(signal_number, kiosk);
      const std::string name = name_of(signal_number, kiosk);
      switch (action) {
        case DefaultAction::ends:
          EXPECT_NE(handling, SignalHandling::keep) << name;
          break;
        case DefaultAction::stops:
          EXPECT_EQ(handling, kiosk ? SignalHandling::ignore : SignalHandling::keep) << name;
          break;
        case DefaultAction::nothing:
          EXPECT_EQ(handling, SignalHandling::keep) << name;
          break;
      }
    }
  }
  // The real-time signals alone are many; a child that never ran would
  // have found none.
  EXPECT_GT(ending, 40);
}

// A fault of m's own ends m at once, of that fault, whether the signal is
// ignored (a kiosk) or caught: a handler that returned to the faulting
// instruction would spin there. The same signal sent by a process is
// handled as the table says.
TEST(SessionSignals, ARealFaultEndsMAtOnceASentOneIsHandled) {
  for (bool kiosk : {true, false}) {
    const pid_t child = ::fork();
    if (child == 0) {
      set_up_signals(kiosk);
      ::kill(::getpid(), SIGILL);
      if (stop_signal() != (kiosk ? 0 : SIGILL)) ::_exit(1);
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      __builtin_trap();
    }
    int status = 0;
    pid_t got = 0;
    for (int tenth = 0; tenth < 100 && got == 0; ++tenth) {
      got = ::waitpid(child, &status, WNOHANG);
      if (got == 0) ::usleep(100000);
    }
    if (got == 0) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      ADD_FAILURE() << "the fault did not end the process" << (kiosk ? " in a kiosk" : "");
      continue;
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGILL)
        << (WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status)) : "signal")
        << (kiosk ? " in a kiosk" : "");
  }
}

}  // namespace
}  // namespace vx
