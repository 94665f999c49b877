// The terminal's lifecycle. A signal handler may make only
// async-signal-safe calls, so everything the fatal-signal handler needs is
// made ready beforehand: the modes saved before the program changed them
// and the bytes that take the terminal out of the program's screen. The
// handler writes the bytes, puts back the modes and dies of the same
// signal. The signals the program goes on after (a change of size, a stop
// from outside, the continue) only note that they came; the program looks
// at the notes after each wait.

#include "screen/terminal_session.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>

#include "protocol/signals.h"
#include "store/write_all.h"

namespace vx::terminal {
namespace {

// The signals that end the program, with the terminal given back first.
constexpr std::array<int, 4> kFatalSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// The signals the program goes on after, noted in a flag each.
constexpr std::array<int, 3> kNotedSignals = {SIGWINCH, SIGTSTP, SIGCONT};

// How much of the data below the handler may use. A stage is raised only
// once its data is complete.
enum class Stage : unsigned char { kNothing, kModes, kModesAndBytes };
std::atomic<Stage> g_stage{Stage::kNothing};
static_assert(std::atomic<Stage>::is_always_lock_free, "read by the signal handler");

// What the fatal-signal handler uses. Written only while the stage keeps the
// handler off it, or while the fatal signals are held back.
int g_fd = -1;
termios g_modes{};
std::array<char, 2048> g_bytes{};
std::size_t g_length = 0;

std::array<struct sigaction, kFatalSignals.size()> g_old_fatal{};
std::array<bool, kFatalSignals.size()> g_fatal_caught{};
std::array<struct sigaction, kNotedSignals.size()> g_old_noted{};
std::array<bool, kNotedSignals.size()> g_noted_caught{};

volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_stop_asked = 0;
volatile sig_atomic_t g_continued = 0;

extern "C" void reset_terminal_and_die(int signal_number) {
  const Stage stage = g_stage.load(std::memory_order_acquire);
  if (stage == Stage::kModesAndBytes) write_all(g_fd, g_bytes.data(), g_length);
  // TCSADRAIN: the bytes above still go out in the program's modes.
  if (stage != Stage::kNothing) tcsetattr(g_fd, TCSADRAIN, &g_modes);
  // Die of the same signal, as if there had been no handler.
  restore_default(signal_number);
  raise(signal_number);
}

extern "C" void note_signal(int signal_number) {
  if (signal_number == SIGWINCH) g_resized = 1;
  if (signal_number == SIGTSTP) g_stop_asked = 1;
  if (signal_number == SIGCONT) g_continued = 1;
}

sigset_t noted_signal_set() {
  return signal_set(kNotedSignals);
}

// Sets the bytes the fatal-signal handler writes.
void set_fatal_bytes(const std::string& bytes) {
  const sigset_t fatal = fatal_signal_set();
  sigset_t old_mask;
  sigprocmask(SIG_BLOCK, &fatal, &old_mask);
  g_length = std::min(bytes.size(), g_bytes.size());
  bytes.copy(g_bytes.data(), g_length);
  if (g_stage.load(std::memory_order_relaxed) == Stage::kModes) {
    g_stage.store(Stage::kModesAndBytes, std::memory_order_release);
  }
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
}

// The raw modes: every key reaches the program as typed, none becomes a
// signal (Ctrl-C, Ctrl-\, Ctrl-Z), stops the output (Ctrl-S) or changes on
// the way (Enter stays CR); nothing is echoed.
termios raw_modes(const termios& saved) {
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace

sigset_t fatal_signal_set() {
  return signal_set(kFatalSignals);
}

Session::Session(int in_fd, int out_fd) : in_fd_(in_fd), fd_(out_fd) {
  have_saved_ = tcgetattr(fd_, &saved_) == 0;
  g_stage.store(Stage::kNothing, std::memory_order_release);
  g_fd = fd_;
  g_modes = saved_;
  if (have_saved_) g_stage.store(Stage::kModes, std::memory_order_release);
  struct sigaction fatal {};
  fatal.sa_handler = reset_terminal_and_die;
  // A second fatal signal waits until the first has given the terminal back.
  fatal.sa_mask = fatal_signal_set();
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    sigaction(kFatalSignals[i], nullptr, &g_old_fatal[i]);
    g_fatal_caught[i] = g_old_fatal[i].sa_handler != SIG_IGN;
    if (g_fatal_caught[i]) sigaction(kFatalSignals[i], &fatal, nullptr);
  }
  // The noted signals come through only inside wait().
  const sigset_t noted = noted_signal_set();
  sigprocmask(SIG_BLOCK, &noted, &original_mask_);
  waiting_mask_ = original_mask_;
  for (int signal_number : kNotedSignals) sigdelset(&waiting_mask_, signal_number);
  struct sigaction note {};
  note.sa_handler = note_signal;
  sigemptyset(&note.sa_mask);
  for (std::size_t i = 0; i < kNotedSignals.size(); ++i) {
    sigaction(kNotedSignals[i], nullptr, &g_old_noted[i]);
    // A stop that whoever started the program ignores (a kiosk) stays ignored.
    g_noted_caught[i] = g_old_noted[i].sa_handler != SIG_IGN;
    if (g_noted_caught[i]) sigaction(kNotedSignals[i], &note, nullptr);
  }
  g_resized = 0;
  g_stop_asked = 0;
  g_continued = 0;
}

Session::~Session() {
  end(std::string());
  // No fatal signal may come between the terminal being given back and the
  // old handlers returning.
  const sigset_t fatal = fatal_signal_set();
  sigprocmask(SIG_BLOCK, &fatal, nullptr);
  g_stage.store(Stage::kNothing, std::memory_order_release);
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    if (g_fatal_caught[i]) sigaction(kFatalSignals[i], &g_old_fatal[i], nullptr);
    g_fatal_caught[i] = false;
  }
  for (std::size_t i = 0; i < kNotedSignals.size(); ++i) {
    if (g_noted_caught[i]) sigaction(kNotedSignals[i], &g_old_noted[i], nullptr);
    g_noted_caught[i] = false;
  }
  sigprocmask(SIG_SETMASK, &original_mask_, nullptr);
}

bool Session::start(const std::vector<ModeSwitch>& modes, bool mouse, const std::string& setup) {
  if (!have_saved_) return false;
  on_.clear();
  for (const ModeSwitch& mode : modes) {
    if (mode.on.empty() || (mode.mode == TerminalMode::mouse_reports && !mouse)) continue;
    on_.push_back(mode);
  }
  setup_ = setup;
  switch_on();
  return true;
}

void Session::switch_on() {
  const termios raw = raw_modes(saved_);
  tcsetattr(fd_, TCSADRAIN, &raw);
  std::string bytes;
  for (const ModeSwitch& mode : on_) bytes += mode.on;
  bytes += setup_;
  write_all(fd_, bytes);
  active_ = true;
  set_fatal_bytes(leaving_ + all_modes_off(on_));
}

void Session::set_leaving_bytes(const std::string& bytes) {
  leaving_ = bytes;
  if (active_) set_fatal_bytes(leaving_ + all_modes_off(on_));
}

void Session::switch_off(const std::string& last_frame) {
  if (!active_) return;
  write_all(fd_, last_frame + all_modes_off(on_));
  tcsetattr(fd_, TCSADRAIN, &saved_);
  active_ = false;
}

void Session::end(const std::string& last_frame) {
  // A fatal signal between here and the modes being back would send the
  // bytes a second time; harmless, but held back all the same.
  const sigset_t fatal = fatal_signal_set();
  sigset_t old_mask;
  sigprocmask(SIG_BLOCK, &fatal, &old_mask);
  switch_off(last_frame);
  if (g_stage.load(std::memory_order_relaxed) == Stage::kModesAndBytes) {
    g_stage.store(Stage::kModes, std::memory_order_release);
  }
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
}

// Gives the terminal back and stops as the stop signal would have stopped
// the program; takes the terminal again, with the modes as the shell left
// them as the ones to give back, once the program goes on.
void Session::suspend() {
  if (!active_) return;
  end(leaving_);
  restore_default(SIGTSTP);
  raise(SIGTSTP);
  // Here again after SIGCONT, which is let through and forgotten: this
  // continue is taken care of here.
  const sigset_t only_stop = signal_set({SIGTSTP});
  sigprocmask(SIG_BLOCK, &only_stop, nullptr);
  const sigset_t only_continue = signal_set({SIGCONT});
  sigprocmask(SIG_UNBLOCK, &only_continue, nullptr);
  sigprocmask(SIG_BLOCK, &only_continue, nullptr);
  g_continued = 0;
  struct sigaction note {};
  note.sa_handler = note_signal;
  sigemptyset(&note.sa_mask);
  sigaction(SIGTSTP, &note, nullptr);
  if (tcgetattr(fd_, &saved_) == 0) {
    const sigset_t fatal = fatal_signal_set();
    sigset_t old_mask;
    sigprocmask(SIG_BLOCK, &fatal, &old_mask);
    g_modes = saved_;
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  }
  switch_on();
}

SessionNews Session::wait(int timeout_ms) {
  pollfd input{in_fd_, POLLIN, 0};
  timespec limit{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
  SessionNews news;
  news.readable =
      ppoll(&input, 1, timeout_ms < 0 ? nullptr : &limit, &waiting_mask_) > 0 && input.revents != 0;
  if (g_stop_asked != 0) {
    g_stop_asked = 0;
    suspend();
    news.continued = true;
  }
  if (g_continued != 0) {
    g_continued = 0;
    // Stopped by a signal that cannot be caught: the shell may have changed
    // the modes and drawn over the screen meanwhile.
    if (active_) switch_on();
    news.continued = true;
  }
  if (g_resized != 0) {
    g_resized = 0;
    news.resized = true;
  }
  return news;
}

}  // namespace vx::terminal
