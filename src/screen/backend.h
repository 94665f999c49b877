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

class Backend {
 public:
  virtual ~Backend() = default;

  // Brings the display up to date with the view. Called before every wait.
  virtual void present(const ConsoleView& view) = 0;
  // Whether a key can be read without waiting.
  virtual bool key_waiting() = 0;
  // Waits for a key and returns it.
  virtual KeyCode read_key() = 0;
  // Sleeps until a key is waiting or the clock's second changes, whichever comes first.
  virtual void wait_key_or_tick() = 0;
  // The calendar time in whole seconds.
  virtual std::int64_t now() = 0;
  virtual void bell() = 0;
};

}  // namespace vx
