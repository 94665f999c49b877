// The narrow interface between the in-memory console and whatever shows it:
// a real terminal, or the scripted headless backend used by the tests.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "types/cell.h"
#include "types/codepage.h"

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

// One thing the user did: a key, the mouse, a change of the terminal's size,
// or text pasted into the terminal.
struct InputEvent {
  enum class Kind : std::uint8_t { key, mouse, resize, paste };
  Kind kind = Kind::key;
  KeyCode key = 0;     // kind key
  MouseEvent mouse{};  // kind mouse
  // kind paste: the pasted characters as codes of the code page, without
  // line breaks or other control bytes; only a field takes them.
  std::string text;

  static InputEvent of_key(KeyCode key) { return {Kind::key, key, {}, {}}; }
  static InputEvent of_mouse(const MouseEvent& mouse) { return {Kind::mouse, 0, mouse, {}}; }
  static InputEvent of_resize() { return {Kind::resize, 0, {}, {}}; }
  static InputEvent of_paste(std::string text) { return {Kind::paste, 0, {}, std::move(text)}; }

  bool operator==(const InputEvent&) const = default;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Brings the display up to date with the view. Called before every wait.
  virtual void present(const ConsoleView& view) = 0;
  // Whether an event can be read without waiting.
  virtual bool input_waiting() = 0;
  // Waits for an event and returns it.
  virtual InputEvent read_input() = 0;
  // Sleeps until an event is waiting or the clock's second changes,
  // whichever comes first.
  virtual void wait_input_or_tick() = 0;
  // The calendar time in whole seconds.
  virtual std::int64_t now() = 0;
  // The same clock in milliseconds, for waits that must last whole seconds
  // from a moment within one.
  virtual std::int64_t now_ms() = 0;
  // A clock that only goes forward, whatever is done to the calendar, in
  // milliseconds: for limits on how long a session may last.
  virtual std::int64_t monotonic_ms() = 0;
  // Rings the bell with the next frame.
  virtual void bell() = 0;
  // Forgets what the display shows, so that the next frame sends every cell
  // again: for a screen that another program has written over.
  virtual void repaint_all() = 0;
  // The code page that the grid's bytes, and the typed characters, are in
  // from now on (code page 437 until it is set): the next frame shows every
  // cell through it.
  virtual void set_code_page(CodePage page) = 0;
};

}  // namespace vx
