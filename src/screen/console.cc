// The console grid, cursor and attribute.
#include "screen/console.h"

#include <utility>

namespace vx {

void Console::set_video_mode(int mode) {
  mono_ = mode == kMonoMode;
  grid_.fill(kBlankCell);
  attribute_ = 0x07;
  x_ = 1;
  y_ = 1;
}

void Console::write_cell(int row, int column, CellWord word) {
  // Rows and columns count from 0 here, but from 1 in move_cursor. Both ignore a position off the
  // screen.
  if (row < 0 || row >= kScreenRows || column < 0 || column >= kScreenColumns) return;
  grid_[row * kScreenColumns + column] = word;
}

void Console::move_cursor(int x, int y) {
  if (x < 1 || x > kScreenColumns || y < 1 || y > kScreenRows) return;
  x_ = x;
  y_ = y;
}

void Console::scroll_up() {
  // Goes from the top down, so that each row is copied up before it is overwritten.
  for (int row = 1; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      grid_[(row - 1) * kScreenColumns + column] = grid_[row * kScreenColumns + column];
    }
  }
  // The row brought in takes the current attribute, blank.
  for (int column = 0; column < kScreenColumns; ++column) {
    grid_[(kScreenRows - 1) * kScreenColumns + column] =
        static_cast<CellWord>(attribute_ << 8 | ' ');
  }
}

// Leaves the cursor on the screen after every byte, which the unchecked grid index below relies
// on. A character in the last column wraps at once: at row 25, column 80 it is stored, x_ goes to
// 81 and back to 1, y_ goes to 26, the grid scrolls and y_ returns to 25.
void Console::put_char(std::uint8_t byte) {
  switch (byte) {
    case kBell:
      backend_.bell();
      return;
    // Only moves the cursor: the cell keeps its character, and column 1 is the limit.
    case 8:
      if (x_ > 1) --x_;
      return;
    case 13:
      x_ = 1;
      return;
    // Keeps the column, so a new line from its start needs a 13 as well.
    case 10:
      ++y_;
      break;
    default:
      grid_[(y_ - 1) * kScreenColumns + (x_ - 1)] = static_cast<CellWord>(attribute_ << 8 | byte);
      if (++x_ > kScreenColumns) {
        x_ = 1;
        ++y_;
      }
      break;
  }
  if (y_ > kScreenRows) {
    scroll_up();
    y_ = kScreenRows;
  }
}

void Console::put_text(const char* text) {
  for (; *text != '\0'; ++text) put_char(static_cast<std::uint8_t>(*text));
}

Grid Console::shown() const {
  Grid cells = grid_;
  // An overlay that starts off the screen is left out; one that runs past the right edge is cut,
  // not wrapped.
  if (overlay_.row < 0 || overlay_.row >= kScreenRows || overlay_.column < 0) return cells;
  int column = overlay_.column;
  for (unsigned char c : overlay_.text) {
    if (column >= kScreenColumns) break;
    cells[overlay_.row * kScreenColumns + column++] =
        static_cast<CellWord>(overlay_.attribute << 8 | c);
  }
  return cells;
}

void Console::present() {
  const bool cursor = cursor_visible_ || accessible_;
  if (overlay_.text.empty()) {
    backend_.present(ConsoleView{grid_, y_ - 1, x_ - 1, cursor, mono_});
    return;
  }
  const Grid cells = shown();
  backend_.present(ConsoleView{cells, y_ - 1, x_ - 1, cursor, mono_});
}

// Fills ahead_, the one event read but not yet handed out, and leaves an event already there
// alone. The watch therefore hears of each event once, however often callers look. Resizes are
// dealt with here and never reach a caller.
bool Console::take_from_backend(bool wait) {
  while (!ahead_) {
    if (!wait && !backend_.input_waiting()) return false;
    InputEvent event = backend_.read_input();
    if (event.kind == InputEvent::Kind::resize) {
      // The backend has lost what the terminal showed; it is shown again.
      present();
      continue;
    }
    ahead_ = std::move(event);
    if (watch_ != nullptr) watch_->input(*this);
  }
  return true;
}

bool Console::input_waiting() {
  return take_from_backend(false);
}

// Throws away mouse and paste events that stand before the key; the key itself stays in ahead_ for
// the next read.
bool Console::key_waiting() {
  while (take_from_backend(false)) {
    if (ahead_->kind == InputEvent::Kind::key) return true;
    ahead_.reset();
  }
  return false;
}

InputEvent Console::read_input() {
  // Runs before present, so that whatever the watch changes on the console is in this frame.
  if (watch_ != nullptr) watch_->waiting(*this);
  present();
  // Blocks until ahead_ is filled, so without a watch the loop below never runs its body, which
  // uses watch_ unchecked.
  if (watch_ == nullptr) take_from_backend(true);
  // With a watch, the wait goes a second at a time, so that the watch sees
  // the time pass.
  while (!take_from_backend(false)) {
    backend_.wait_input_or_tick();
    watch_->waiting(*this);
    present();
  }
  InputEvent event = std::move(*ahead_);
  ahead_.reset();
  return event;
}

KeyCode Console::read_key() {
  for (;;) {
    const InputEvent event = read_input();
    if (event.kind == InputEvent::Kind::key) return event.key;
  }
}

void Console::wait_key_or_tick() {
  if (watch_ != nullptr) watch_->waiting(*this);
  present();
  // An event found here stays in ahead_ for the next read.
  if (!take_from_backend(false)) backend_.wait_input_or_tick();
}

std::string Console::grid_row_text(const Grid& grid, int row) {
  std::string text;
  for (int column = 0; column < kScreenColumns; ++column) {
    // The low byte is the character, the high byte the attribute; a zero character reads as a
    // blank.
    char c = static_cast<char>(grid[row * kScreenColumns + column] & 0xFF);
    text += c == '\0' ? ' ' : c;
  }
  return text;
}

}  // namespace vx
