// The backend for a real terminal, on terminfo alone: the capabilities
// loaded once, frames made by the frame writer, keys by the key decoder, the
// lifecycle kept by the session.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "screen/backend.h"

namespace vx {

// How the terminal is to be used; start-up reads them from the environment.
struct TerminalOptions {
  // The terminal type (TERM).
  std::string term;
  // Every glyph in plain ASCII, the frame included, for terminals whose line
  // drawing is wrong.
  bool ascii = false;
  // Whether the terminal is asked for mouse reports.
  bool mouse = true;

  // From the values of TERM, kAsciiVariable and kMouseVariable (protocol);
  // null for an unset variable.
  static TerminalOptions from(const char* term, const char* ascii, const char* mouse);
};

class TerminalBackend : public Backend {
 public:
  // Sets up the terminal on standard input and output, in the locale set
  // before. Returns null with a message in error when there is no usable
  // terminal (standard input or output not a terminal, unknown TERM); the
  // message is one line without an ending, for the caller to frame.
  static std::unique_ptr<TerminalBackend> open(const TerminalOptions& options, std::string& error);
  // Restores the terminal (also done by the destructor, at exit and on fatal
  // signals).
  virtual void restore() = 0;
  // How many cells have been sent to the terminal so far: a measure of the
  // output an idle screen costs.
  virtual std::uint64_t cells_drawn() const = 0;
};

}  // namespace vx
