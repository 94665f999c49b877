// The interpreter's effects on the real process and terminal: commands
// through /bin/sh, text, keys and the current folder.
#include "wrapper/terminal_system.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "store/write_all.h"
#include "wrapper/display_text.h"
#include "wrapper/session_signals.h"

namespace vx {

namespace {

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

}  // namespace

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
