// The table of m's signals and the handler that ends a session in order.
#include "wrapper/session_signals.h"

#include <sys/resource.h>

#include <cstdlib>

#include "protocol/signals.h"

namespace vx {

namespace {

constexpr SignalHandling kKeep = SignalHandling::keep;
constexpr SignalHandling kIgnore = SignalHandling::ignore;
constexpr SignalHandling kEnd = SignalHandling::end;

struct SignalRule {
  int signal_number;
  SignalHandling kiosk;
  SignalHandling elsewhere;
};

// Every signal whose default action ends or stops a process. A kiosk ends
// only for whoever ends sessions: the terminal that hangs up, the system
// (SIGTERM at shutdown, SIGPWR when the power fails, SIGXCPU when the
// session's CPU time is used up). Every other signal, which any program
// launched from the menu could send, is ignored there. Elsewhere the
// terminal's keys are ignored, as a shell ignores them, the stops stop m as
// a job, and everything else ends the session: m dying of it would leave
// the menu or a program behind without m.
constexpr SignalRule kSignalRules[] = {
    {SIGHUP, kEnd, kEnd},
    {SIGTERM, kEnd, kEnd},
    {SIGPWR, kEnd, kEnd},
    {SIGXCPU, kEnd, kEnd},
    // The terminal's keys, meant for the program in the foreground.
    {SIGINT, kIgnore, kIgnore},
    {SIGQUIT, kIgnore, kIgnore},
    {SIGTSTP, kIgnore, kKeep},
    // Stops of a job that reads or writes the terminal from the background.
    {SIGTTIN, kIgnore, kKeep},
    {SIGTTOU, kIgnore, kKeep},
    // Programs' own business: timers, input ready, signals of their own.
    {SIGUSR1, kIgnore, kEnd},
    {SIGUSR2, kIgnore, kEnd},
    {SIGALRM, kIgnore, kEnd},
    {SIGVTALRM, kIgnore, kEnd},
    {SIGPROF, kIgnore, kEnd},
    {SIGIO, kIgnore, kEnd},
    {SIGSTKFLT, kIgnore, kEnd},
    // Raised by a write of m's own: ignored, the write fails (EPIPE, EFBIG)
    // and m says so.
    {SIGPIPE, kIgnore, kEnd},
    {SIGXFSZ, kIgnore, kEnd},
    // Faults. A real one ends m at once whatever is set (see note_stop);
    // the rule is for the same signal sent by a process.
    {SIGILL, kIgnore, kEnd},
    {SIGTRAP, kIgnore, kEnd},
    {SIGABRT, kIgnore, kEnd},
    {SIGBUS, kIgnore, kEnd},
    {SIGFPE, kIgnore, kEnd},
    {SIGSEGV, kIgnore, kEnd},
    {SIGSYS, kIgnore, kEnd},
};
// The real-time signals, SIGRTMIN to SIGRTMAX, which have no fixed numbers:
// all are programs' own business.
constexpr SignalRule kRealTimeRule = {0, kIgnore, kEnd};

// The signals that the kernel raises for a fault of the process itself.
constexpr int kFaultSignals[] = {SIGILL, SIGTRAP, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};

// What m changed, for its children to undo; both empty until set up.
sigset_t g_caught;
sigset_t g_ignored;
// Set by the handler of the stop signals.
volatile sig_atomic_t g_stop_signal = 0;
volatile sig_atomic_t g_target = 0;

bool is_fault(int signal_number) {
  for (int fault : kFaultSignals) {
    if (fault == signal_number) return true;
  }
  return false;
}

extern "C" void note_stop(int signal_number, siginfo_t* info, void*) {
  // A fault of m's own (one the kernel raised) cannot be ended in order:
  // with the default action back, the faulting instruction runs again and
  // ends m as it would have without the handler.
  if (info != nullptr && info->si_code > 0 && is_fault(signal_number)) {
    restore_default(signal_number);
    return;
  }
  g_stop_signal = signal_number;
  // A hang-up is passed on as such (an editor saves its work on it); any
  // other signal as SIGTERM, which every program knows as "end now". A
  // stopped program is continued, or it would never end.
  const pid_t target = g_target;
  if (target != 0) {
    ::kill(target, signal_number == SIGHUP ? SIGHUP : SIGTERM);
    ::kill(target, SIGCONT);
  }
}

}  // namespace

SignalHandling signal_handling(int signal_number, bool kiosk) {
  for (const SignalRule& rule : kSignalRules) {
    if (rule.signal_number == signal_number) return kiosk ? rule.kiosk : rule.elsewhere;
  }
  if (signal_number >= SIGRTMIN && signal_number <= SIGRTMAX) {
    return kiosk ? kRealTimeRule.kiosk : kRealTimeRule.elsewhere;
  }
  return kKeep;
}

void set_up_signals(bool kiosk) {
  sigemptyset(&g_caught);
  sigemptyset(&g_ignored);
  for (int signal_number = 1; signal_number <= SIGRTMAX; ++signal_number) {
    const SignalHandling handling = signal_handling(signal_number, kiosk);
    struct sigaction old {};
    if (handling == kKeep || ::sigaction(signal_number, nullptr, &old) != 0) continue;
    if (handling == kIgnore) {
      sigaddset(&g_ignored, signal_number);
    } else if (old.sa_handler != SIG_IGN) {
      sigaddset(&g_caught, signal_number);
    }
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction stop {};
  stop.sa_sigaction = note_stop;
  // One stop at a time; no SA_RESTART: a wait for a key or a child ends to
  // look at the flag.
  stop.sa_mask = g_caught;
  stop.sa_flags = SA_SIGINFO;
  for (int signal_number = 1; signal_number <= SIGRTMAX; ++signal_number) {
    if (sigismember(&g_ignored, signal_number) == 1) ::sigaction(signal_number, &ignore, nullptr);
    if (sigismember(&g_caught, signal_number) == 1) ::sigaction(signal_number, &stop, nullptr);
  }
}

int stop_signal() {
  return g_stop_signal;
}

void die_of_stop_signal() {
  const int signal_number = g_stop_signal != 0 ? g_stop_signal : SIGTERM;
  rlimit core{};
  if (::getrlimit(RLIMIT_CORE, &core) == 0) {
    core.rlim_cur = 0;
    ::setrlimit(RLIMIT_CORE, &core);
  }
  restore_default(signal_number);
  ::raise(signal_number);
  std::_Exit(128 + signal_number);
}

sigset_t stop_signal_set() {
  return g_caught;
}

void pass_stops_to(pid_t target) {
  g_target = target;
}

void reset_child_signals() {
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (sigismember(&g_ignored, signal_number) == 1 || sigismember(&g_caught, signal_number) == 1) {
      ::signal(signal_number, SIG_DFL);
    }
  }
}

}  // namespace vx
