// The scripted backend.
#include "screen/headless_backend.h"

namespace vx {

void HeadlessBackend::push_text(const std::string& text) {
  for (unsigned char c : text) push_key(c);
}

void HeadlessBackend::present(const ConsoleView&) {
  ++presents_;
}

bool HeadlessBackend::key_waiting() {
  return !script_.empty() && script_.front().seconds == 0;
}

KeyCode HeadlessBackend::read_key() {
  while (!script_.empty() && script_.front().seconds > 0) {
    time_ += script_.front().seconds;
    script_.pop_front();
  }
  if (script_.empty()) throw ScriptEnded{};
  KeyCode key = script_.front().key;
  if (key == kMouseEvent) last_mouse_ = script_.front().mouse;
  script_.pop_front();
  return key;
}

void HeadlessBackend::wait_key_or_tick() {
  if (key_waiting()) return;
  if (script_.empty()) throw ScriptEnded{};
  // One second passes.
  ++time_;
  if (--script_.front().seconds == 0) script_.pop_front();
}

}  // namespace vx
