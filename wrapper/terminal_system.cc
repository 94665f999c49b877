// Processes, signals and the terminal for the wrapper.
#include "wrapper/terminal_system.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "protocol/signals.h"
#include "store/write_all.h"
#include "wrapper/display_text.h"

namespace vx {

namespace {

// Set by the handler of SIGTERM and SIGHUP; the child that runs meanwhile
// gets the same signal.
volatile sig_atomic_t g_stop_signal = 0;
volatile sig_atomic_t g_child = 0;
constexpr int kStopSignals[] = {SIGTERM, SIGHUP};
// What m changed, for its children to undo.
bool g_stop_caught[std::size(kStopSignals)] = {};
bool g_kiosk_ignores = false;
// What a kiosk ignores beyond Ctrl-C and Ctrl-\.
constexpr int kKioskIgnored[] = {SIGTSTP, SIGUSR1, SIGUSR2, SIGALRM};

extern "C" void note_stop(int signal_number) {
  g_stop_signal = signal_number;
  const pid_t child = g_child;
  if (child > 0) ::kill(child, signal_number);
}

sigset_t stop_signal_set() {
  return signal_set(kStopSignals);
}

CommandEnd end_of(int wait_status) {
  if (WIFEXITED(wait_status)) return CommandEnd{WEXITSTATUS(wait_status), 0};
  if (WIFSIGNALED(wait_status)) return CommandEnd{0, WTERMSIG(wait_status)};
  return CommandEnd{1, 0};
}

// In the child, before exec: the default actions of what m changed.
void reset_child_signals() {
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGQUIT, SIG_DFL);
  if (g_kiosk_ignores) {
    for (int signal_number : kKioskIgnored) ::signal(signal_number, SIG_DFL);
  }
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    if (g_stop_caught[i]) ::signal(kStopSignals[i], SIG_DFL);
  }
}

// Reads one byte from fd: false when input ends or fails, or when m is asked
// to end. The stop signals are held back except inside ppoll, so one that
// comes just before the wait still ends it.
bool read_byte(int fd, unsigned char& byte) {
  const sigset_t stops = stop_signal_set();
  sigset_t open;
  ::sigprocmask(SIG_BLOCK, &stops, &open);
  bool got = false;
  while (g_stop_signal == 0) {
    pollfd wanted{fd, POLLIN, 0};
    if (::ppoll(&wanted, 1, nullptr, &open) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    ssize_t count = ::read(fd, &byte, 1);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    got = count == 1;
    break;
  }
  ::sigprocmask(SIG_SETMASK, &open, nullptr);
  return got;
}

}  // namespace

void ignore_interrupts(bool kiosk) {
  ::signal(SIGINT, SIG_IGN);
  ::signal(SIGQUIT, SIG_IGN);
  if (kiosk) {
    for (int signal_number : kKioskIgnored) ::signal(signal_number, SIG_IGN);
    g_kiosk_ignores = true;
  }
}

void catch_stop_signals() {
  struct sigaction action {};
  action.sa_handler = note_stop;
  action.sa_mask = stop_signal_set();
  // No SA_RESTART: a wait for a key or a child ends to look at the flag.
  action.sa_flags = 0;
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    struct sigaction old {};
    ::sigaction(kStopSignals[i], nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;
    ::sigaction(kStopSignals[i], &action, nullptr);
    g_stop_caught[i] = true;
  }
}

int stop_signal() {
  return g_stop_signal;
}

void die_of_stop_signal() {
  const int signal_number = g_stop_signal != 0 ? g_stop_signal : SIGTERM;
  restore_default(signal_number);
  ::raise(signal_number);
  std::_Exit(128 + signal_number);
}

CommandEnd run_program(const std::string& program, const std::vector<std::string>& arguments,
                       const ChildSetup& setup) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::fflush(stdout);
  std::fflush(stderr);
  // Held back until the child is known, so that a stop signal either finds
  // the child to pass itself on to or is seen here before the fork.
  const sigset_t stops = stop_signal_set();
  sigset_t open;
  ::sigprocmask(SIG_BLOCK, &stops, &open);
  if (g_stop_signal != 0) {
    ::sigprocmask(SIG_SETMASK, &open, nullptr);
    return CommandEnd{0, g_stop_signal};
  }
  pid_t child = ::fork();
  if (child < 0) {
    const int error = errno;
    ::sigprocmask(SIG_SETMASK, &open, nullptr);
    std::fprintf(stderr, "m: cannot start %s: %s\n", program.c_str(), std::strerror(error));
    return CommandEnd{127, 0};
  }
  if (child == 0) {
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
  g_child = child;
  ::sigprocmask(SIG_SETMASK, &open, nullptr);
  int status = 0;
  CommandEnd end{1, 0};
  for (;;) {
    pid_t got = ::waitpid(child, &status, setup.continue_stopped ? WUNTRACED : 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (WIFSTOPPED(status)) {
      // Ctrl-Z stops the whole process group, the program's own children
      // too (a shell's pipeline, say), so the whole group goes on.
      const pid_t group = ::getpgid(child);
      if (group <= 0 || ::killpg(group, SIGCONT) != 0) ::kill(child, SIGCONT);
      continue;
    }
    end = end_of(status);
    break;
  }
  g_child = 0;
  return end;
}

CommandEnd TerminalSystem::run_command(const std::string& command_line) {
  terminal_.save();
  CommandEnd end = run_program("/bin/sh", {"-c", command_line}, ChildSetup{{}, kiosk_});
  terminal_.restore(end.signal != 0 ? Leftovers::looks : Leftovers::none);
  return end;
}

bool TerminalSystem::change_directory(const std::string& path) {
  return ::chdir(path.c_str()) == 0;
}

void TerminalSystem::clear_screen() {
  write_all(STDOUT_FILENO, "\033[H\033[2J");
}

void TerminalSystem::print(const std::string& text) {
  write_all(STDOUT_FILENO, terminal_text(text, utf8_));
}

void TerminalSystem::print_line(const std::string& text) {
  write_all(STDOUT_FILENO, terminal_text(text, utf8_) + "\n");
}

bool TerminalSystem::wait_key() {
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
  const bool got = read_byte(STDIN_FILENO, key);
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
  return got;
}

}  // namespace vx
