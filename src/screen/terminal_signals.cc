// Giving the terminal back when a fatal signal ends the program. A handler
// may make only async-signal-safe calls, and endwin() is not one, so all
// the handler needs is made ready beforehand: the terminal modes saved
// before curses changed them, and the bytes that take the terminal out of
// the program's screen, worked out from terminfo. The handler writes the
// bytes, puts back the modes and dies of the same signal. The ordinary way
// out (restore(), the exit hook) goes through endwin() instead.

#include "screen/terminal_signals.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

#include "screen/terminal_curses.h"
#include "store/write_all.h"

namespace vx::terminal_detail {
namespace {

// How much of the data below the handler may use. A stage is raised only
// once its data is complete.
enum class Stage : unsigned char { kNothing, kModes, kModesAndBytes };
std::atomic<Stage> g_stage{Stage::kNothing};
static_assert(std::atomic<Stage>::is_always_lock_free, "read by the signal handler");

// What the handler uses. Written only while the stage keeps the handler off
// it, or while the fatal signals are held back.
int g_fd = -1;
termios g_modes{};
std::array<char, 1024> g_bytes{};
std::size_t g_length = 0;

std::array<struct sigaction, kFatalSignals.size()> g_old_actions{};
std::array<bool, kFatalSignals.size()> g_installed{};

extern "C" void reset_terminal_and_die(int signal_number) {
  const Stage stage = g_stage.load(std::memory_order_acquire);
  if (stage == Stage::kModesAndBytes) write_all(g_fd, g_bytes.data(), g_length);
  // TCSADRAIN, as curses does: the bytes above still go out in the
  // program's modes.
  if (stage != Stage::kNothing) tcsetattr(g_fd, TCSADRAIN, &g_modes);
  // Die of the same signal, as if there had been no handler.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal_number);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal_number);
}

// A string capability of the current terminal; null when it has none.
const char* capability(const char* name) {
  const char* value = tigetstr(name);
  return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

}  // namespace

// Only slow hardware terminals need the delays, and the program sends its
// frames without curses, which alone would time them.
std::string without_padding(std::string_view text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "$<") == 0) {
      std::size_t end = i + 2;
      while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.' ||
                                   text[end] == '*' || text[end] == '/')) {
        ++end;
      }
      if (end > i + 2 && end < text.size() && text[end] == '>') {
        i = end;
        continue;
      }
    }
    plain += text[i];
  }
  return plain;
}

sigset_t fatal_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : kFatalSignals) sigaddset(&set, signal_number);
  return set;
}

void catch_fatal_signals(int fd) {
  g_stage.store(Stage::kNothing, std::memory_order_release);
  g_fd = fd;
  g_stage.store(tcgetattr(fd, &g_modes) == 0 ? Stage::kModes : Stage::kNothing,
                std::memory_order_release);
  struct sigaction action {};
  action.sa_handler = reset_terminal_and_die;
  // A second fatal signal waits until the first has given the terminal back.
  action.sa_mask = fatal_signal_set();
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    sigaction(kFatalSignals[i], nullptr, &g_old_actions[i]);
    g_installed[i] = g_old_actions[i].sa_handler != SIG_IGN;
    if (g_installed[i]) sigaction(kFatalSignals[i], &action, nullptr);
  }
}

void prepare_signal_reset(int lines, bool mouse) {
  // Mouse reports off, attributes and colours off, the cursor to the bottom
  // line and visible, the alternate screen and the keypad mode left: the
  // steps endwin() takes, in its order. A capability the terminal lacks is
  // left out.
  std::string bytes;
  const auto add = [&bytes](const char* text) {
    if (text == nullptr) return;
    const std::string plain = without_padding(text);
    if (bytes.size() + plain.size() <= g_bytes.size()) bytes += plain;
  };
  if (mouse) {
    // What curses itself sends, from the terminal's XM entry when it has one;
    // else every xterm mouse mode off, which terminals without them ignore.
    if (const char* switch_mouse = capability("XM"); switch_mouse != nullptr) {
      add(tiparm(switch_mouse, 0));
    } else {
      add("\033[?1000l\033[?1002l\033[?1006l");
    }
  }
  add(capability("sgr0"));
  add(capability("op"));
  if (const char* cup = capability("cup"); cup != nullptr && lines > 0) {
    add(tiparm(cup, lines - 1, 0));
  }
  add(capability("cnorm"));
  add(capability("rmcup"));
  add(capability("rmkx"));

  // The program has one thread, so while the fatal signals are held back here
  // the handler cannot run and never sees the bytes half changed.
  const sigset_t fatal = fatal_signal_set();
  sigset_t old_mask;
  sigprocmask(SIG_BLOCK, &fatal, &old_mask);
  bytes.copy(g_bytes.data(), bytes.size());
  g_length = bytes.size();
  if (g_stage.load(std::memory_order_relaxed) == Stage::kModes) {
    g_stage.store(Stage::kModesAndBytes, std::memory_order_release);
  }
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
}

void release_fatal_signals() {
  g_stage.store(Stage::kNothing, std::memory_order_release);
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    if (g_installed[i]) sigaction(kFatalSignals[i], &g_old_actions[i], nullptr);
    g_installed[i] = false;
  }
}

}  // namespace vx::terminal_detail
