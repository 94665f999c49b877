// Saving and restoring the terminal around the menu and the programs.
#include "wrapper/terminal_state.h"

#include <term.h>
#include <unistd.h>

#include <optional>

#include "protocol/terminal_modes.h"
#include "store/write_all.h"

namespace vx {

namespace {

// tputs hands the bytes over one at a time, through a plain function.
std::string* g_collected = nullptr;
int collect(int byte) {
  g_collected->push_back(static_cast<char>(byte));
  return byte;
}

// A string capability as the terminal is to get it (padding worked out by
// tputs); "" when the terminal has none.
std::string capability(const char* name) {
  const char* value = ::tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return std::string();
  std::string bytes;
  g_collected = &bytes;
  ::tputs(value, 1, collect);
  g_collected = nullptr;
  return bytes;
}

// No entry at all: every mode in its xterm form.
class NoTerminfo : public TerminfoSource {
 public:
  std::optional<std::string> string(const char*, int) const override { return std::nullopt; }
};

// Output first: the menu draws on standard output and sets its modes there.
int terminal_fd() {
  for (int fd : {STDOUT_FILENO, STDERR_FILENO, STDIN_FILENO}) {
    if (::isatty(fd)) return fd;
  }
  return -1;
}

}  // namespace

int terminfo_colours() {
  // TERM alone decides; without a terminal (vxsetup's output in a pipe)
  // the entry is read all the same.
  const int fd = terminal_fd();
  int error = 0;
  if (::setupterm(nullptr, fd >= 0 ? fd : STDOUT_FILENO, &error) != 0) return -1;
  const int colours = ::tigetnum("colors");
  return colours < 0 ? -1 : colours;
}

TerminalState::TerminalState() {
  fd_ = terminal_fd();
  if (fd_ < 0) return;
  int error = 0;
  // 0 is curses' OK; term.h alone does not name it.
  if (::setupterm(nullptr, fd_, &error) != 0) {
    // Still every mode off, in the form most terminals take.
    leave_screen_ = all_modes_off(terminal_modes(NoTerminfo{}));
    return;
  }
  leave_screen_ = all_modes_off(terminal_modes(LoadedTerminfo{}));
  reset_looks_ = capability("cnorm") + capability("sgr0");
}

void TerminalState::save() {
  saved_ = fd_ >= 0 && ::tcgetattr(fd_, &modes_) == 0;
}

void TerminalState::restore(Leftovers leftovers) const {
  if (fd_ < 0) return;
  std::string bytes;
  if (leftovers != Leftovers::none) bytes += reset_looks_;
  if (leftovers == Leftovers::screen) bytes += leave_screen_;
  write_all(fd_, bytes);
  // TCSADRAIN, so the bytes above still go out in the modes they were
  // written in.
  if (saved_) ::tcsetattr(fd_, TCSADRAIN, &modes_);
}

}  // namespace vx
