// A backend without a terminal: keys come from a script, time from a fake
// clock. Lets tests drive the whole program and read the grid.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "screen/backend.h"

namespace vx {

class HeadlessBackend : public Backend {
 public:
  // Thrown when the program waits for input after the script has run out, so
  // a test never hangs.
  struct ScriptEnded {};

  explicit HeadlessBackend(std::int64_t start_time = 0) : time_(start_time) {}

  void push_key(KeyCode key) { push_event(InputEvent::of_key(key)); }
  // A mouse event, read in its turn among the keys.
  void push_mouse(const MouseEvent& event) { push_event(InputEvent::of_mouse(event)); }
  // Each byte typed as a key.
  void push_text(const std::string& text);
  // Text pasted into the terminal, as one event.
  void push_paste(const std::string& text) { push_event(InputEvent::of_paste(text)); }
  void push_event(const InputEvent& event) { script_.push_back({event, 0}); }
  // The clock advances this many seconds before the next scripted event.
  void push_seconds(int seconds) {
    if (seconds > 0) script_.push_back({{}, seconds});
  }
  // Something that happens outside the program at this point of the script,
  // such as another program writing a file: run when the program next asks
  // for input or waits, once what comes before it is used up.
  void push_action(std::function<void()> action) { script_.push_back({{}, 0, std::move(action)}); }

  int bells() const { return bells_; }
  int presents() const { return presents_; }
  // The cells last presented: what the user saw.
  const Grid& shown() const { return shown_; }
  // The cursor last presented (0-based cell coordinates).
  struct Cursor {
    int row = 0;
    int column = 0;
    bool visible = false;

    bool operator==(const Cursor&) const = default;
  };
  const Cursor& cursor() const { return cursor_; }
  // The presentations that changed a cell or the cursor: those a terminal
  // would have been sent bytes for.
  int changes() const { return changes_; }
  // The frames that sent every cell, as a terminal's would: the first one,
  // and the first after each repaint_all.
  int full_frames() const { return full_frames_; }
  bool script_done() const { return script_.empty(); }
  std::size_t pending() const { return script_.size(); }

  void present(const ConsoleView& view) override;
  bool input_waiting() override;
  InputEvent read_input() override;
  void wait_input_or_tick() override;
  std::int64_t now() override { return time_; }
  std::int64_t now_ms() override { return time_ * 1000; }
  // The fake clock serves as the monotonic one too.
  std::int64_t monotonic_ms() override { return time_ * 1000; }
  void bell() override { ++bells_; }
  void repaint_all() override { whole_frame_due_ = true; }
  void set_code_page(CodePage page) override { code_page_ = page; }
  // The code page the program last set.
  CodePage code_page() const { return code_page_; }

 private:
  struct Step {
    InputEvent event;  // valid when seconds is 0 and there is no action
    int seconds;
    std::function<void()> action{};
  };
  // Runs the actions at the front of the script.
  void run_actions();
  std::deque<Step> script_;
  std::int64_t time_;
  int bells_ = 0;
  int presents_ = 0;
  Grid shown_{};
  Cursor cursor_{};
  int changes_ = 0;
  // No frame has been shown since the start or the last repaint_all.
  bool whole_frame_due_ = true;
  int full_frames_ = 0;
  CodePage code_page_ = CodePage::cp437;
};

}  // namespace vx
