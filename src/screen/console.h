// The text console: an 80x25 grid of cells written directly or through a
// cursor with a current attribute, and the keyboard behind it. The grid holds
// exactly what the program wrote; a Backend shows it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "screen/backend.h"

namespace vx {

enum class CursorShape { hidden, normal };

class Console;

// Looks at the time while the program waits for input, whichever wait it is:
// the main loop's, a dialog's, a form's or a password prompt's.
class WaitWatch {
 public:
  virtual ~WaitWatch() = default;
  // Before each wait for input and at every tick of the clock during one.
  // It may set or clear the console's overlay, or end the wait, and the
  // dialog that waits, by throwing.
  virtual void waiting(Console& console) = 0;
  // After each key, click or paste that the console takes in.
  virtual void input(Console& console) = 0;
};

// A line shown over the grid without being written into it: when it goes,
// the screen shows the grid as it was.
struct Overlay {
  int row = 0;  // 0-based grid position of its first cell
  int column = 0;
  std::string text;  // characters of the code page; "" for no overlay
  std::uint8_t attribute = 0x07;
};

// Video modes: 80x25 monochrome and 80x25 colour text.
constexpr int kMonoMode = 7;
constexpr int kColourMode = 3;

class Console {
 public:
  explicit Console(Backend& backend) : backend_(backend) { grid_.fill(kBlankCell); }

  // Selects a text mode; clears the grid like a mode switch does.
  void set_video_mode(int mode);
  bool mono() const { return mono_; }

  // Stores one cell (0-based); cursor and attribute stay, nothing scrolls.
  void write_cell(int row, int column, CellWord word);
  CellWord cell(int row, int column) const { return grid_[row * kScreenColumns + column]; }

  void set_text_attribute(std::uint8_t attribute) { attribute_ = attribute; }
  std::uint8_t text_attribute() const { return attribute_; }

  // Console positions are 1-based (x column 1-80, y row 1-25); others are ignored.
  void move_cursor(int x, int y);
  int cursor_x() const { return x_; }
  int cursor_y() const { return y_; }

  // Writes one byte at the cursor: 7 bell, 8 back, 13 carriage return,
  // 10 line feed; anything else is a character. Wraps and scrolls.
  void put_char(std::uint8_t byte);
  // Passes the bytes of a NUL-terminated text to put_char.
  void put_text(const char* text);

  void set_cursor_shape(CursorShape shape) { cursor_visible_ = shape == CursorShape::normal; }
  bool cursor_visible() const { return cursor_visible_; }

  // Accessible mode, for screen readers and braille displays, which follow
  // the cursor and read what the cells say: the painter draws lines and
  // arrows in ASCII and marks the highlight with a character, and the
  // cursor is shown whatever its shape, since a hidden one still leads the
  // reader to wherever the last text ended.
  void set_accessible(bool on) { accessible_ = on; }
  bool accessible() const { return accessible_; }

  // Whether a key is waiting; mouse events and pastes waiting before it are
  // dropped.
  bool key_waiting();
  // Shows the grid, then waits for a key. Mouse events and pastes meanwhile
  // are dropped: only the main loop acts on the mouse and only a field takes
  // a paste, never a prompt.
  KeyCode read_key();
  // Whether a key, a mouse event or a paste is waiting.
  bool input_waiting();
  // Shows the grid, then waits for a key, a mouse event or a paste. A change
  // of the terminal's size is no event here: the grid is shown again.
  InputEvent read_input();
  // Shows the grid, then sleeps until a key is waiting or the next second.
  void wait_key_or_tick();
  // Shows the grid now, for a wait that is not for a key.
  void refresh() { present(); }
  // The next time the grid is shown, every cell of it is sent again.
  void repaint_all() { backend_.repaint_all(); }
  // The code page of the menu folder: what the grid's bytes stand for and
  // what typed characters become; 437 until it is set. The backend is told
  // only of a change.
  void set_code_page(CodePage page) {
    if (page == code_page_) return;
    code_page_ = page;
    backend_.set_code_page(page);
  }
  CodePage code_page() const { return code_page_; }
  std::int64_t now() { return backend_.now(); }
  std::int64_t now_ms() { return backend_.now_ms(); }
  std::int64_t monotonic_ms() { return backend_.monotonic_ms(); }

  // The watch of every wait for input from now on; null for none. Without
  // one, a wait for a key sleeps until the key comes; with one, it wakes
  // every second for the watch.
  void set_watch(WaitWatch* watch) { watch_ = watch; }
  // The overlay shown from the next presentation on; one with empty text
  // shows none.
  void set_overlay(Overlay overlay) { overlay_ = std::move(overlay); }
  // The grid as it is shown: the overlay over it, cut at the row's end.
  Grid shown() const;

  const Grid& grid() const { return grid_; }
  // One row as text: characters as bytes, character 0 as a blank.
  std::string row_text(int row) const { return grid_row_text(grid_, row); }
  static std::string grid_row_text(const Grid& grid, int row);

 private:
  void present();
  void scroll_up();
  // The next event from the backend that is no change of size; false when
  // none is waiting and wait is false.
  bool take_from_backend(bool wait);

  Backend& backend_;
  Grid grid_{};
  std::uint8_t attribute_ = 0x07;
  int x_ = 1;
  int y_ = 1;
  bool cursor_visible_ = true;
  bool mono_ = false;
  bool accessible_ = false;
  // Input read from the backend by key_waiting before anyone asked for it.
  std::optional<InputEvent> ahead_;
  WaitWatch* watch_ = nullptr;
  Overlay overlay_;
  CodePage code_page_ = CodePage::cp437;
};

}  // namespace vx
