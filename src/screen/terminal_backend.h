// The backend for a real terminal, on ncursesw. The only code that knows
// about curses.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/launch_protocol.h"
#include "screen/backend.h"

namespace vx {

class TerminalBackend : public Backend {
 public:
  // Sets up the terminal. Returns null with a message in error when there is
  // no usable terminal (standard input or output not a terminal, unknown TERM);
  // the message is one line without an ending, for the caller to frame.
  static std::unique_ptr<TerminalBackend> open(std::string& error);
  // Restores the terminal (also done by the destructor and on fatal signals).
  virtual void restore() = 0;
  // How many cells have been sent to the terminal so far: a measure of the
  // output an idle screen costs.
  virtual std::uint64_t cells_drawn() const = 0;
};

// The terminal reads kAsciiVariable and kMouseVariable (protocol) when it
// opens.

// A key that no command uses, for terminal keys without a meaning here
// (F10, Page Up, shifted arrows, ...). The menu answers it with the bell.
constexpr KeyCode kUnknownKey = 0xFF00;

// How one cell attribute is shown on a terminal. Colours are curses colour
// numbers; -1 means the terminal's own default.
struct CellStyle {
  short foreground = -1;
  short background = -1;
  bool bold = false;
  bool blink = false;
  bool underline = false;
  bool reverse = false;
  // Drawn as a blank: foreground and background are the same colour, so the
  // character is invisible on a PC screen and must not reach the terminal.
  bool blank = false;

  bool operator==(const CellStyle& other) const {
    return foreground == other.foreground && background == other.background && bold == other.bold &&
           blink == other.blink && underline == other.underline && reverse == other.reverse &&
           blank == other.blank;
  }
};

// The style of an attribute byte: bits 0-3 foreground, 4-6 background, 7
// blink. mono selects the monochrome reading; colours is the number of
// colours the terminal has (below 8 also means monochrome). Without colours,
// any background but black is reverse video, so that a bar of any colour
// stands out from the text around it.
CellStyle cell_style(std::uint8_t attribute, bool mono, int colours);

}  // namespace vx
