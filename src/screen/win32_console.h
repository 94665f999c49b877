// The backend for the Windows console: the grid through WriteConsoleOutputW
// on a screen buffer of its own, keys from the console's key records.
#pragma once

#include <memory>
#include <string>

#include "screen/backend.h"

namespace vx {

class Win32Console : public Backend {
 public:
  // Takes over the console of standard input and output: raw keys, and a
  // screen buffer of the menu's own at least 80x25, its window at the top
  // left. Returns null with a message in error when there is no console or
  // its window cannot hold the screen; the message is one line without an
  // ending, for the caller to frame.
  static std::unique_ptr<Win32Console> open(std::string& error);
  // Gives the console back as it was: its screen buffer with the contents,
  // cursor and window it had, and its input mode (also done by the
  // destructor, at exit, and when the console is closed).
  virtual void restore() = 0;
};

}  // namespace vx
