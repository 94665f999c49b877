// What m does with the signals that would end or stop it. m must never die
// and leave its menu, a program or a session folder behind, so every signal
// whose default action ends a process either ends the session in order or
// is ignored; which one is decided per signal by a table, in a kiosk and
// elsewhere. Children get the default actions back before they start.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <ctime>

namespace vx {

enum class SignalHandling {
  // Left as m found it: a signal that ends no process, or one that stops m
  // as a job, outside a kiosk.
  keep,
  // Ignored by m; a launched program and the menu get the default back.
  ignore,
  // Ends the session in order: the program or menu that runs is asked to
  // end (with SIGHUP for a hang-up, else SIGTERM), m waits for it, gives
  // the terminal back, removes its session folder and then dies of the
  // signal.
  end,
};

// What m does with the signal, in a kiosk or elsewhere.
SignalHandling signal_handling(int signal_number, bool kiosk);

// Sets m's handling of every signal in the table. A signal to be caught that
// was ignored when m started (nohup) stays ignored, for the children too.
void set_up_signals(bool kiosk);

// The signal that asked m to end, or 0.
int stop_signal();
// Dies of the signal that asked m to end, as if m had had no handler, but
// leaves no core file: the end was asked for, nothing crashed.
[[noreturn]] void die_of_stop_signal();

// The signals that end the session in order, as caught: held back while
// the child that they are passed on to is not yet known.
sigset_t stop_signal_set();
// Where a stop signal is passed on: a process, a process group as its
// negative id, or 0 for nobody. Set with the stop signals held back.
void pass_stops_to(pid_t target);

// A length of time as ppoll and nanosleep take it; a negative one as none.
inline timespec timespec_of(std::chrono::nanoseconds length) {
  if (length < std::chrono::nanoseconds::zero()) length = std::chrono::nanoseconds::zero();
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(length);
  return timespec{static_cast<time_t>(whole.count()), static_cast<long>((length - whole).count())};
}

// In a child before exec (async-signal-safe): the default action for every
// signal that m ignores or catches.
void reset_child_signals();

}  // namespace vx
