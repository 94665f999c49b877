// The Windows console reads a monochrome attribute as the terminal does:
// the same bytes are bright, underlined, reverse or blank on both; and Alt
// with a key is the same key code on both.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "screen/terminal_frame.h"
#include "screen/terminal_input.h"
#include "screen/win32_mapping.h"
#include "types/keys.h"

namespace vx {
namespace {

TEST(TerminalWin32Agreement, MonochromeReadingOfEveryAttribute) {
  for (int attribute = 0; attribute < 256; ++attribute) {
    const terminal::CellStyle style =
        terminal::cell_style(static_cast<std::uint8_t>(attribute), true, 256);
    const auto word = static_cast<CellWord>(attribute << 8 | 'A');
    const win32::ConsoleCell cell = win32::console_cell(word, true);
    const std::uint16_t colours = cell.attributes & 0xFF;
    const bool reverse = (colours & win32::kBackgroundMask) != 0;
    const bool bright = (reverse ? colours >> 4 : colours) == 0x0F;
    SCOPED_TRACE("attribute " + std::to_string(attribute));
    EXPECT_EQ(cell.character == u' ', style.blank);
    EXPECT_EQ(reverse, style.reverse);
    EXPECT_EQ(bright, style.bold);
    EXPECT_EQ((cell.attributes & win32::kUnderscore) != 0, style.underline);
  }
}

// Alt with each key of the typewriter block, Shift or not, is the same key
// code from the terminal (ESC and the character) as from the console (the
// key's scan code and character with Alt held).
TEST(TerminalWin32Agreement, AltWithEveryTypewriterKey) {
  for (const key::TypewriterKey& typed : key::kTypewriterKeys) {
    for (const char character : {typed.plain, typed.shifted}) {
      SCOPED_TRACE(testing::PrintToString(character));
      const win32::KeyRecord record{true, 0, typed.scan, static_cast<char16_t>(character),
                                    win32::kLeftAlt};
      const std::optional<KeyCode> console = win32::key_of(record);
      terminal::KeyDecoder decoder({}, terminal::Charset{});
      decoder.feed(std::string{'\033', character}, 0);
      // ESC [ and ESC O may begin a sequence: they are Alt once the time is up.
      const std::optional<InputEvent> event = decoder.next(terminal::kEscapeTimeoutMs);
      ASSERT_TRUE(console);
      ASSERT_TRUE(event);
      EXPECT_EQ(event->key, *console);
      EXPECT_FALSE(decoder.next(terminal::kEscapeTimeoutMs));
    }
  }
}

// Ctrl with Up and Down, and Ctrl-U and Ctrl-L, are the same key codes from
// xterm as from the console.
TEST(TerminalWin32Agreement, CtrlKeysOfTheExtendedSet) {
  const struct {
    const char* bytes;
    win32::KeyRecord record;
    KeyCode key;
  } keys[] = {
      {"\033[1;5A",
       {true, win32::vk::kUp, 0x48, 0, win32::kLeftCtrl | win32::kEnhancedKey},
       key::kCtrlUp},
      {"\033[1;5B",
       {true, win32::vk::kDown, 0x50, 0, win32::kRightCtrl | win32::kEnhancedKey},
       key::kCtrlDown},
      {"\x15", {true, 'U', 0x16, u'\x15', win32::kLeftCtrl}, key::kCtrlU},
      {"\x0c", {true, 'L', 0x26, 0, win32::kLeftCtrl}, key::kCtrlL},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(testing::PrintToString(std::string(k.bytes)));
    terminal::KeyDecoder decoder({}, terminal::Charset{});
    decoder.feed(k.bytes, 0);
    const std::optional<InputEvent> event = decoder.next(0);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->key, k.key);
    EXPECT_EQ(win32::key_of(k.record), std::optional<KeyCode>(k.key));
  }
}

}  // namespace
}  // namespace vx
