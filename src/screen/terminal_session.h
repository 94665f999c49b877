// The terminal's lifecycle around the menu: raw modes, the alternate screen,
// keypad transmit, the mouse and paste modes; changes of size, a stop sent
// from outside and the continue after it; and the terminal given back on
// every way out, fatal signals included. Knows nothing of frames or keys.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string>
#include <vector>

#include "protocol/terminal_modes.h"

namespace vx::terminal {

// What happened to the terminal while the program waited.
struct SessionNews {
  // in_fd can be read without waiting (there is input, or it has hung up).
  bool readable = false;
  bool resized = false;
  // The program was stopped and has gone on: the screen may show anything.
  bool continued = false;
};

class Session {
 public:
  // Takes the terminal read on in_fd and written on out_fd: saves the modes
  // and catches the fatal signals (those whoever started the program has not
  // ignored). start() then switches it over.
  Session(int in_fd, int out_fd);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Raw modes, then the modes of the list that are wanted (mouse reports
  // only when `mouse`). False when the terminal's modes cannot be read.
  bool start(const std::vector<ModeSwitch>& modes, bool mouse, const std::string& setup);
  // What to write before the modes are switched off on every way out: the
  // attributes off, the cursor shown on the bottom line. Call again when it
  // changes.
  void set_leaving_bytes(const std::string& bytes);
  // Gives the terminal back: `last_frame`, the modes off, the saved modes.
  // Later calls do nothing.
  void end(const std::string& last_frame);
  bool active() const { return active_; }

  // Sleeps until in_fd has input, a change of size or a stop comes, or
  // timeout_ms have passed (-1: no limit). These signals are held back but
  // inside the wait, so that none is missed just before it. A stop from
  // outside (SIGTSTP) gives the terminal back, stops the program, and takes
  // the terminal again when it goes on.
  SessionNews wait(int timeout_ms);

 private:
  void switch_on();
  void switch_off(const std::string& last_frame);
  void suspend();

  int in_fd_;
  int fd_;
  termios saved_{};
  bool have_saved_ = false;
  bool active_ = false;
  std::vector<ModeSwitch> on_;  // the modes switched on
  std::string setup_;
  std::string leaving_;
  sigset_t original_mask_{};
  sigset_t waiting_mask_{};
};

// The signals that end the program with the terminal given back first.
sigset_t fatal_signal_set();

}  // namespace vx::terminal
