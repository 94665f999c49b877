// Running a program with the terminal left to it, ended at its deadline.
#include "wrapper/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "protocol/signals.h"
#include "store/write_all.h"
#include "wrapper/session_signals.h"

namespace vx {

namespace {

CommandEnd end_of(int wait_status) {
  if (WIFEXITED(wait_status)) return CommandEnd{WEXITSTATUS(wait_status), 0};
  if (WIFSIGNALED(wait_status)) return CommandEnd{0, WTERMSIG(wait_status)};
  return CommandEnd{1, 0};
}

// The terminal whose foreground m's process group is, or -1: the one that
// a program in a group of its own is given while it runs.
int foreground_terminal() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::isatty(fd) == 1 && ::tcgetpgrp(fd) == ::getpgrp()) return fd;
  }
  return -1;
}

// Makes the group the foreground of the terminal fd (none when -1), with
// SIGTTOU held back: m takes the terminal back from the background.
// Async-signal-safe, for the child too.
void give_terminal(int fd, pid_t group) {
  if (fd < 0) return;
  const sigset_t only = signal_set({SIGTTOU});
  sigset_t old;
  ::sigprocmask(SIG_BLOCK, &only, &old);
  ::tcsetpgrp(fd, group);
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

extern "C" void wake_up(int) {}

// A program's end at its deadline, under way.
struct Ending {
  const SteadyClock& clock;
  CutoffSequence sequence;
  pid_t target;  // the program, or its group as a negative id
};

// Waits like waitpid(child, &status, options), while the ending's signals
// go out at their times. SIGCHLD is held back but for the sleep, so a
// change of the child between the look and the sleep still ends the sleep.
pid_t wait_ending(pid_t child, int& status, int options, Ending& ending) {
  const sigset_t child_signal = signal_set({SIGCHLD});
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &child_signal, &before);
  sigset_t during = before;
  sigdelset(&during, SIGCHLD);
  struct sigaction wake {};
  wake.sa_handler = wake_up;
  struct sigaction old {};
  ::sigaction(SIGCHLD, &wake, &old);
  pid_t got = 0;
  int error = 0;
  for (;;) {
    got = ::waitpid(child, &status, options | WNOHANG);
    if (got != 0) {
      error = errno;
      break;
    }
    const CutoffStep step = ending.sequence.at(ending.clock());
    if (step.signal != 0) {
      ::kill(ending.target, step.signal);
      // A stopped program would never see the hang-up.
      if (step.signal == SIGHUP) ::kill(ending.target, SIGCONT);
      continue;
    }
    timespec left{};
    if (step.wait) left = timespec_of(*step.wait);
    ::ppoll(nullptr, 0, step.wait ? &left : nullptr, &during);
  }
  ::sigaction(SIGCHLD, &old, nullptr);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return got;
}

// After the program itself has ended: what else of its group outlived the
// hang-up gets the rest of the grace period, then SIGKILL. Processes that
// are not m's children cannot be waited for, so the group is looked at
// every little while.
void end_group(pid_t group, Ending& ending) {
  constexpr std::chrono::milliseconds kLookEvery{100};
  while (::kill(-group, 0) == 0) {
    const CutoffStep step = ending.sequence.at(ending.clock());
    if (step.signal == SIGKILL) {
      ::kill(-group, SIGKILL);
      return;
    }
    if (!step.wait) return;
    const timespec left = timespec_of(std::min<std::chrono::nanoseconds>(*step.wait, kLookEvery));
    ::nanosleep(&left, nullptr);
  }
}

}  // namespace

CommandEnd run_program(const std::string& program, const std::vector<std::string>& arguments,
                       const ChildSetup& setup) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::fflush(stdout);
  std::fflush(stderr);
  // The stop signals are held back until the child is known, so that one
  // either finds the child to pass itself on to or is seen here before the
  // fork; SIGTTOU so that the child can take the terminal from the
  // background.
  sigset_t held = stop_signal_set();
  sigaddset(&held, SIGTTOU);
  sigset_t open;
  ::sigprocmask(SIG_BLOCK, &held, &open);
  if (stop_signal() != 0) {
    ::sigprocmask(SIG_SETMASK, &open, nullptr);
    return CommandEnd{0, stop_signal()};
  }
  const int terminal = setup.own_group ? foreground_terminal() : -1;
  const pid_t m_group = ::getpgrp();
  const pid_t m_pid = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) {
    const int error = errno;
    ::sigprocmask(SIG_SETMASK, &open, nullptr);
    std::fprintf(stderr, "m: cannot start %s: %s\n", program.c_str(), std::strerror(error));
    return CommandEnd{127, 0};
  }
  if (child == 0) {
    if (setup.own_group) {
      ::setpgid(0, 0);
      give_terminal(terminal, ::getpid());
    }
    if (setup.ends_with_m) {
      // A hang-up ignored since m started would keep the menu alive.
      ::signal(SIGHUP, SIG_DFL);
      ::prctl(PR_SET_PDEATHSIG, SIGHUP);
      // m may have ended before the line above, and then nothing would come.
      if (::getppid() != m_pid) ::_exit(128 + SIGHUP);
    }
    reset_child_signals();
    ::sigprocmask(SIG_SETMASK, &open, nullptr);
    for (const auto& [name, value] : setup.environment) ::setenv(name.c_str(), value.c_str(), 1);
    if (program.find('/') != std::string::npos) {
      ::execv(program.c_str(), argv.data());
    } else {
      ::execvp(program.c_str(), argv.data());
    }
    std::string message = "m: cannot run " + program + ": " + std::strerror(errno) + "\n";
    write_all(STDERR_FILENO, message);
    ::_exit(127);
  }
  // The group is made here too, so that it is there for the terminal and
  // for a stop signal whichever of the two runs first.
  if (setup.own_group) {
    ::setpgid(child, child);
    give_terminal(terminal, child);
  }
  const pid_t target = setup.own_group ? -child : child;
  pass_stops_to(target);
  ::sigprocmask(SIG_SETMASK, &open, nullptr);
  std::optional<Ending> ending;
  if (setup.deadline) ending.emplace(Ending{setup.clock, {*setup.deadline, setup.grace}, target});
  int status = 0;
  CommandEnd end{1, 0};
  for (;;) {
    const bool untraced = setup.continue_stopped || setup.own_group;
    const int options = untraced ? WUNTRACED : 0;
    const pid_t got =
        ending ? wait_ending(child, status, options, *ending) : ::waitpid(child, &status, options);
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (WIFSTOPPED(status)) {
      if (!setup.continue_stopped) {
        // A job that stops stops the job that m is: the terminal goes back
        // to whoever started m, and to the program once m goes on in the
        // foreground. In the background the program goes on too, and stops
        // again when it reads the terminal.
        give_terminal(terminal, m_group);
        ::raise(SIGTSTP);
        if (terminal >= 0 && ::tcgetpgrp(terminal) == m_group) give_terminal(terminal, child);
      }
      // Ctrl-Z stops a program's whole group, its own children too (a
      // shell's pipeline, say), so the whole group goes on.
      ::kill(target, SIGCONT);
      continue;
    }
    end = end_of(status);
    break;
  }
  pass_stops_to(0);
  if (ending && ending->sequence.begun()) {
    end.cut_off = true;
    if (setup.own_group) end_group(child, *ending);
  }
  give_terminal(terminal, m_group);
  return end;
}

}  // namespace vx
