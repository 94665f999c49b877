// Processes, signals and the terminal for the wrapper.
#include "wrapper/terminal_system.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "protocol/signals.h"
#include "store/write_all.h"
#include "wrapper/display_text.h"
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

timespec timespec_of(std::chrono::nanoseconds length) {
  if (length < std::chrono::nanoseconds::zero()) length = std::chrono::nanoseconds::zero();
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(length);
  return timespec{static_cast<time_t>(whole.count()), static_cast<long>((length - whole).count())};
}

enum class ByteRead { got, none, timed_out };

// Reads one byte from fd: none when input ends or fails, or when m is asked
// to end; timed out when the deadline, read on `clock`, comes first. The
// stop signals are held back except inside ppoll, so one that comes just
// before the wait still ends it.
ByteRead read_byte(int fd, unsigned char& byte, const SteadyClock& clock,
                   const std::optional<SteadyTime>& deadline) {
  const sigset_t stops = stop_signal_set();
  sigset_t open;
  ::sigprocmask(SIG_BLOCK, &stops, &open);
  ByteRead result = ByteRead::none;
  while (stop_signal() == 0) {
    timespec left{};
    if (deadline) {
      const SteadyTime now = clock();
      if (now >= *deadline) {
        result = ByteRead::timed_out;
        break;
      }
      left = timespec_of(*deadline - now);
    }
    pollfd wanted{fd, POLLIN, 0};
    const int ready = ::ppoll(&wanted, 1, deadline ? &left : nullptr, &open);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // The clock says whether the deadline has come.
    if (ready == 0) continue;
    ssize_t count = ::read(fd, &byte, 1);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count == 1) result = ByteRead::got;
    break;
  }
  ::sigprocmask(SIG_SETMASK, &open, nullptr);
  return result;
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

CommandEnd TerminalSystem::run_command(const std::string& command_line) {
  terminal_.save();
  ChildSetup setup;
  setup.continue_stopped = kiosk_;
  setup.own_group = true;
  if (limits_.clock) {
    setup.deadline = limits_.deadline;
    setup.clock = limits_.clock;
    setup.grace = limits_.grace;
  }
  CommandEnd end = run_program("/bin/sh", {"-c", command_line}, setup);
  terminal_.restore(end.signal != 0 ? Leftovers::looks : Leftovers::none);
  if (end.cut_off) reached_ = limits_.deadline_limit;
  return end;
}

bool TerminalSystem::change_directory(const std::string& path) {
  return ::chdir(path.c_str()) == 0;
}

void TerminalSystem::clear_screen() {
  write_all(STDOUT_FILENO, "\033[H\033[2J");
}

void TerminalSystem::print(const std::string& text) {
  write_all(STDOUT_FILENO, terminal_text(text, utf8_, code_page_));
}

void TerminalSystem::print_line(const std::string& text) {
  write_all(STDOUT_FILENO, terminal_text(text, utf8_, code_page_) + "\n");
}

bool TerminalSystem::wait_key() {
  return read_key().has_value();
}

std::optional<unsigned char> TerminalSystem::read_key() {
  // The idle limit counts from the start of the wait, unless the deadline
  // comes first.
  std::optional<SteadyTime> deadline = limits_.deadline;
  LimitReached limit = limits_.deadline_limit;
  if (limits_.clock && limits_.key_idle) {
    const SteadyTime idle_end = limits_.clock() + *limits_.key_idle;
    if (!deadline || idle_end < *deadline) {
      deadline = idle_end;
      limit = LimitReached::idle;
    }
  }
  if (!limits_.clock) deadline.reset();
  termios saved;
  bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  unsigned char key = 0;
  const ByteRead read = read_byte(STDIN_FILENO, key, limits_.clock, deadline);
  const bool got = read == ByteRead::got;
  if (read == ByteRead::timed_out) reached_ = limit;
  if (terminal) {
    // A function or arrow key sends several bytes; they are one key.
    if (got && key == 0x1B) {
      termios drain;
      ::tcgetattr(STDIN_FILENO, &drain);
      drain.c_cc[VMIN] = 0;
      drain.c_cc[VTIME] = 1;
      ::tcsetattr(STDIN_FILENO, TCSANOW, &drain);
      unsigned char rest[32];
      while (::read(STDIN_FILENO, rest, sizeof rest) > 0) {
      }
    }
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  }
  if (!got) return std::nullopt;
  return key;
}

}  // namespace vx
