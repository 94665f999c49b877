// m's hold on its terminal around the programs it starts. The menu changes
// the terminal's modes and switches to the alternate screen, and undoes both
// when it ends in an ordinary way; a menu that is killed (SIGKILL, a crash)
// cannot, and would leave the user typing blind into a raw terminal. So m
// saves the modes before each start and puts them back after every end, and
// after a death by a signal also writes what takes the terminal out of a
// full-screen program: every mode of the menu's list switched off (the
// alternate screen, keypad transmit, mouse reports, bracketed paste), as
// terminfo gives it for this terminal.
#pragma once

#include <termios.h>

#include <string>

namespace vx {

// The terminal's number of colours as its terminfo entry (TERM) gives it;
// -1 when there is no entry, or the entry does not say. Nothing is run for it:
// a program found on PATH could be anyone's.
int terminfo_colours();

// What a program that died may have left behind, beyond the modes.
enum class Leftovers {
  none,
  looks,   // a hidden cursor and drawing attributes
  screen,  // those, and every mode the menu switches on
};

class TerminalState {
 public:
  // Finds the terminal among standard output, error and input, and reads
  // the terminal's reset strings from terminfo (TERM). Without a terminal it
  // does nothing.
  TerminalState();

  // Saves the terminal's modes as they are now.
  void save();
  // Writes what undoes `leftovers` (the strings the terminal lacks are left
  // out), then puts back the saved modes.
  void restore(Leftovers leftovers) const;

 private:
  int fd_ = -1;
  bool saved_ = false;
  termios modes_{};
  std::string leave_screen_;  // the menu's modes off
  std::string reset_looks_;   // cnorm and sgr0
};

}  // namespace vx
