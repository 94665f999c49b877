// The scripted backend.
#include "screen/headless_backend.h"

namespace vx {

void HeadlessBackend::push_text(const std::string& text) {
  for (unsigned char c : text) push_key(c);
}

void HeadlessBackend::present(const ConsoleView& view) {
  ++presents_;
  const Cursor cursor{view.cursor_row, view.cursor_column, view.cursor_visible};
  // A hidden cursor may go anywhere unseen.
  const bool cursor_changed =
      cursor.visible != cursor_.visible || (cursor.visible && cursor != cursor_);
  if (presents_ == 1 || view.cells != shown_ || cursor_changed) ++changes_;
  cursor_ = cursor;
  shown_ = view.cells;
  if (whole_frame_due_) ++full_frames_;
  whole_frame_due_ = false;
}

void HeadlessBackend::run_actions() {
  while (!script_.empty() && script_.front().action) {
    // Taken off first: the action may push more steps.
    const std::function<void()> action = std::move(script_.front().action);
    script_.pop_front();
    action();
  }
}

bool HeadlessBackend::input_waiting() {
  run_actions();
  return !script_.empty() && script_.front().seconds == 0;
}

InputEvent HeadlessBackend::read_input() {
  run_actions();
  while (!script_.empty() && script_.front().seconds > 0) {
    time_ += script_.front().seconds;
    script_.pop_front();
    run_actions();
  }
  if (script_.empty()) throw ScriptEnded{};
  InputEvent event = script_.front().event;
  script_.pop_front();
  return event;
}

void HeadlessBackend::wait_input_or_tick() {
  if (input_waiting()) return;  // actions at the front have run
  if (script_.empty()) throw ScriptEnded{};
  // One second passes.
  ++time_;
  if (--script_.front().seconds == 0) script_.pop_front();
}

}  // namespace vx
