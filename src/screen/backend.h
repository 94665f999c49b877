// The narrow interface between the in-memory console and whatever shows it:
// a real terminal, or the scripted headless backend used by the tests.
#pragma once

#include <cstdint>

#include "types/cell.h"

namespace vx {

// What a backend needs in order to show the console: the cells, the cursor
// (0-based cell coordinates) and how cells are to be read.
struct ConsoleView {
  const Grid& cells;
  int cursor_row;
  int cursor_column;
  bool cursor_visible;
  bool mono;
};

// What the mouse did, and on which cell of the 80x25 screen (0-based, the
// same coordinates as the grid; wherever the screen sits on the terminal).
struct MouseEvent {
  enum class Kind : std::uint8_t { click, double_click, wheel_up, wheel_down };
  Kind kind = Kind::click;
  int row = 0;
  int column = 0;

  bool operator==(const MouseEvent&) const = default;
};

// The code read_key gives for a mouse event; last_mouse() then says which.
// No key of any terminal has it: extended keys are scan codes below 0x8000.
constexpr KeyCode kMouseEvent = 0xFE00;

class Backend {
 public:
  virtual ~Backend() = default;

  // Brings the display up to date with the view. Called before every wait.
  virtual void present(const ConsoleView& view) = 0;
  // Whether a key or a mouse event can be read without waiting.
  virtual bool key_waiting() = 0;
  // Waits for a key or a mouse event and returns it; kMouseEvent stands for
  // a mouse event.
  virtual KeyCode read_key() = 0;
  // The mouse event that read_key last reported as kMouseEvent.
  virtual MouseEvent last_mouse() const = 0;
  // Sleeps until a key is waiting or the clock's second changes, whichever comes first.
  virtual void wait_key_or_tick() = 0;
  // The calendar time in whole seconds.
  virtual std::int64_t now() = 0;
  virtual void bell() = 0;
};

}  // namespace vx
