// The backend for the Windows console: the grid through WriteConsoleOutputW
// at the top left of the console's window, keys from its key records.
#pragma once

#include <memory>
#include <string>

#include "screen/backend.h"

namespace vx {

class Win32Console : public Backend {
 public:
  // Takes over the console of standard input and output: raw keys, and its
  // window, made at least 80x25 where it is smaller. Returns null with a
  // message in error when there is no console or its window cannot hold the
  // screen; the message is one line without an ending, for the caller to
  // frame.
  static std::unique_ptr<Win32Console> open(std::string& error);
  // Gives the console back as it was: what its window showed, its cursor,
  // window and buffer size, its input mode and its output code page (also
  // done by the destructor, at exit, and when the console is closed).
  virtual void restore() = 0;
};

}  // namespace vx
