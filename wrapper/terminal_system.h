// The interpreter's effects on the real process and terminal.
#pragma once

#include <string>
#include <vector>

#include "wrapper/script.h"

namespace vx {

// Makes the wrapper ignore SIGINT and SIGQUIT, as a shell does: Ctrl-C and
// Ctrl-\ reach the program in the foreground, never the menu cycle. Children
// get the default actions back before they start.
void ignore_interrupts();

// Runs a program (execv on a path holding '/', else a PATH search) with the
// terminal left to it and waits for it to end. Returns its exit status, 128 +
// the signal number when a signal ended it, or 127 when it could not start
// (with a message on stderr).
int run_program(const std::string& program, const std::vector<std::string>& arguments);

class TerminalSystem : public System {
 public:
  // Runs the line with /bin/sh -c. The terminal modes are put back as they
  // were afterwards, so a program killed in raw mode leaves no mess behind.
  int run_command(const std::string& command_line) override;
  bool change_directory(const std::string& path) override;
  void clear_screen() override;
  void print(const std::string& text) override;
  // One key, without echo; Ctrl-C counts as a key here.
  void wait_key() override;
};

}  // namespace vx
