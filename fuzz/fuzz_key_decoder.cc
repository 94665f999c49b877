// Fuzzes the key decoder: a terminal, or whatever writes to it, may send any
// bytes at any pace. The input is a run of pieces, each a pause in
// milliseconds (one byte), a length (one byte) and that many bytes. Whatever
// comes, every event is one the menu can take, a paste holds no control
// byte, and once the terminal falls silent nothing stays held back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "screen/terminal_input.h"
#include "types/keys.h"

namespace {

using vx::InputEvent;
using vx::terminal::KeyDecoder;
using vx::terminal::Millis;

void check_event(const InputEvent& event) {
  switch (event.kind) {
    case InputEvent::Kind::key:
      // A character code 1-255, or an extended key with its low byte 0.
      FUZZ_CHECK(event.key != 0);
      FUZZ_CHECK(event.key < 0x100 || (event.key & 0xFF) == 0);
      break;
    case InputEvent::Kind::mouse:
      FUZZ_CHECK(event.mouse.row >= 0 && event.mouse.column >= 0);
      break;
    case InputEvent::Kind::paste:
      FUZZ_CHECK(!event.text.empty());
      for (unsigned char c : event.text) FUZZ_CHECK(c >= 0x20);
      break;
    case InputEvent::Kind::resize:
      FUZZ_CHECK(!"the decoder makes no change of size");
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The terminal's own keys, one of them no escape sequence at all.
  KeyDecoder decoder({{"\033[11~", vx::key::kF1}, {"\x7f", vx::key::kBackspace}},
                     vx::terminal::Charset{});
  Millis now = 0;
  const auto drain = [&] {
    while (auto event = decoder.next(now)) check_event(*event);
  };
  std::size_t at = 0;
  while (at + 2 <= size) {
    now += data[at];
    const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
    drain();
    decoder.feed(std::string_view(reinterpret_cast<const char*>(data + at + 2), length), now);
    drain();
    at += 2 + length;
  }
  now += vx::terminal::kPasteTimeoutMs;
  drain();
  FUZZ_CHECK(!decoder.deadline());
  return 0;
}
