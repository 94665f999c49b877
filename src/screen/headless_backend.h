// A backend without a terminal: keys come from a script, time from a fake
// clock. Lets tests drive the whole program and read the grid.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "screen/backend.h"

namespace vx {

class HeadlessBackend : public Backend {
 public:
  // Thrown when the program waits for input after the script has run out, so
  // a test never hangs.
  struct ScriptEnded {};

  explicit HeadlessBackend(std::int64_t start_time = 0) : time_(start_time) {}

  void push_key(KeyCode key) { script_.push_back({key, 0, {}}); }
  // A mouse event, read as kMouseEvent in its turn among the keys.
  void push_mouse(const MouseEvent& event) { script_.push_back({kMouseEvent, 0, event}); }
  void push_text(const std::string& text);
  // The clock advances this many seconds before the next scripted key.
  void push_seconds(int seconds) {
    if (seconds > 0) script_.push_back({0, seconds, {}});
  }

  int bells() const { return bells_; }
  int presents() const { return presents_; }
  bool script_done() const { return script_.empty(); }
  std::size_t pending() const { return script_.size(); }

  void present(const ConsoleView& view) override;
  bool key_waiting() override;
  KeyCode read_key() override;
  MouseEvent last_mouse() const override { return last_mouse_; }
  void wait_key_or_tick() override;
  std::int64_t now() override { return time_; }
  void bell() override { ++bells_; }

 private:
  struct Step {
    KeyCode key;  // valid when seconds is 0
    int seconds;
    MouseEvent mouse;  // valid when key is kMouseEvent
  };
  std::deque<Step> script_;
  std::int64_t time_;
  MouseEvent last_mouse_{};
  int bells_ = 0;
  int presents_ = 0;
};

}  // namespace vx
