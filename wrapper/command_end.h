// How a program that m ran ended, and how m tells the user of it.
#pragma once

#include <string>

namespace vx {

// How a program ended: its exit status, or the signal that ended it.
struct CommandEnd {
  int exit_status = 0;
  int signal = 0;  // 0 when it exited
  // m ended it, since it ran on past a limit of the session.
  bool cut_off = false;

  // As a shell reports it: 128 + the signal number for a signal.
  int shell_status() const { return signal != 0 ? 128 + signal : exit_status; }
  bool failed() const { return signal != 0 || exit_status != 0; }
};

// "Killed" for 9, and so on, the same in every locale.
std::string signal_description(int signal_number);
// How `what` ("the command", "the menu") ended, as m tells the user:
// "m: the command ended with status 3." and the like; "" when it succeeded.
std::string end_message(const std::string& what, const CommandEnd& end);

}  // namespace vx
