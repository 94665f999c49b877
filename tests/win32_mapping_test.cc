// Cells to Windows console cells and console key records to key codes.
#include "screen/win32_mapping.h"

#include <gtest/gtest.h>

#include <string>

#include "types/keys.h"

namespace vx::win32 {
namespace {

std::string hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

TEST(Win32Cells, CharactersAndAttributes) {
  constexpr bool kColour = false;
  constexpr bool kMono = true;
  const struct {
    CellWord word;
    bool mono;
    ConsoleCell expected;
  } cases[] = {
      // Colour: the attribute byte is the console's, but for blink.
      {0x1F41, kColour, {u'A', 0x1F}},
      {0x6E42, kColour, {u'B', 0x6E}},
      {0x9E41, kColour, {u'A', 0x1E}},
      {0xEE41, kColour, {u'A', 0x6E}},
      // Code page 437: box drawing, the control range's glyphs, 0xFF.
      {0x07B3, kColour, {u'│', 0x07}},
      {0x07C9, kColour, {u'╔', 0x07}},
      {0x0701, kColour, {u'☺', 0x07}},
      {0x0718, kColour, {u'↑', 0x07}},
      {0x07FF, kColour, {u'\u00A0', 0x07}},
      // Character 0 and a foreground equal to the background are blanks.
      {0x0700, kColour, {u' ', 0x07}},
      {0x4441, kColour, {u' ', 0x44}},
      {0x0041, kColour, {u' ', 0x00}},
      {0xC4C4, kColour, {u' ', 0x44}},
      // Monochrome: normal, bright, reverse, underlined.
      {0x0741, kMono, {u'A', 0x07}},
      {0x0F41, kMono, {u'A', 0x0F}},
      {0x0641, kMono, {u'A', 0x07}},
      {0x7041, kMono, {u'A', 0x70}},
      {0x1641, kMono, {u'A', 0x70}},
      {0x7841, kMono, {u'A', 0xF0}},
      {0x0141, kMono, {u'A', kUnderscore | 0x07}},
      {0x0941, kMono, {u'A', kUnderscore | 0x0F}},
      {0x8741, kMono, {u'A', 0x07}},
      {0x0041, kMono, {u' ', 0x07}},
      {0x7741, kMono, {u' ', 0x70}},
      {0x1141, kMono, {u' ', 0x70}},
  };
  for (const auto& c : cases) {
    const ConsoleCell cell = console_cell(c.word, c.mono);
    EXPECT_EQ(cell.character, c.expected.character) << hex(c.word) << (c.mono ? " mono" : "");
    EXPECT_EQ(cell.attributes, c.expected.attributes) << hex(c.word) << (c.mono ? " mono" : "");
  }
}

TEST(Win32Cells, GridIsRowByRowInTheReadingAsked) {
  Grid cells;
  cells.fill(kBlankCell);
  cells[1 * kScreenColumns + 0] = 0x1F41;
  cells[24 * kScreenColumns + 79] = 0x70C9;
  cells[5] = 0x0100;
  for (const bool mono : {false, true}) {
    const ConsoleGrid grid = console_grid(cells, mono);
    for (std::size_t i = 0; i < cells.size(); ++i) {
      ASSERT_EQ(grid[i], console_cell(cells[i], mono)) << "cell " << i;
    }
  }
  const ConsoleGrid colour = console_grid(cells, false);
  EXPECT_EQ(colour[80], (ConsoleCell{u'A', 0x1F}));
  EXPECT_EQ(colour[1999], (ConsoleCell{u'╔', 0x70}));
  EXPECT_EQ(colour[0], (ConsoleCell{u' ', 0x07}));
  EXPECT_EQ(console_grid(cells, true)[80].attributes, 0xF0);
}

KeyRecord down(std::uint16_t virtual_key, char16_t character = 0, std::uint32_t state = 0,
               std::uint16_t scan = 0) {
  return KeyRecord{true, virtual_key, scan, character, state};
}

// In another code page a cell shows its code's glyph there, and a typed
// character becomes its code there; one the code page lacks gives none.
TEST(Win32CodePages, CellsAndCharactersInTheMenusCodePage) {
  EXPECT_EQ(console_cell(0x0784, false, CodePage::cp866).character, u'Д');
  EXPECT_EQ(console_cell(0x0784, false).character, u'ä');
  EXPECT_EQ(console_cell(0x07B5, false, CodePage::cp852).character, u'Á');
  EXPECT_EQ(console_cell(0x0718, false, CodePage::cp866).character, u'↑');
  Grid cells{};
  cells.fill(0x079F);
  EXPECT_EQ(console_grid(cells, false, CodePage::cp852)[0].character, u'č');
  const auto typed = [](char16_t character) { return KeyRecord{true, 0, 0, character, 0}; };
  EXPECT_EQ(key_of(typed(u'Д'), CodePage::cp866), 0x84);
  EXPECT_EQ(key_of(typed(u'Д')), std::nullopt);
  EXPECT_EQ(key_of(typed(u'é'), CodePage::cp866), std::nullopt);
  EXPECT_EQ(key_of(typed(u'č'), CodePage::cp852), 0x9F);
  EXPECT_EQ(key_of(KeyRecord{false, vk::kMenu, 0x38, u'Ж', 0}, CodePage::cp866), 0x86);
}

TEST(Win32Keys, CursorKeysWithEachShiftKey) {
  const std::uint32_t grey = kEnhancedKey;
  const struct {
    KeyRecord record;
    KeyCode expected;
  } cases[] = {
      {down(vk::kUp, 0, grey), key::kUp},
      {down(vk::kDown, 0, grey), key::kDown},
      {down(vk::kLeft, 0, grey), key::kLeft},
      {down(vk::kRight, 0, grey), key::kRight},
      {down(vk::kHome, 0, grey), key::kHome},
      {down(vk::kEnd, 0, grey), key::kEnd},
      {down(vk::kPrior, 0, grey), key::kPageUp},
      {down(vk::kNext, 0, grey), key::kPageDown},
      {down(vk::kInsert, 0, grey), key::kInsert},
      {down(vk::kDelete, 0, grey), key::kDelete},
      // The keypad without Num Lock gives the same keys.
      {down(vk::kUp), key::kUp},
      {down(vk::kHome), key::kHome},
      {down(vk::kClear), 0x4C00},
      // Shift gives the plain key, Ctrl and Alt codes of their own.
      {down(vk::kUp, 0, grey | kShift), key::kUp},
      {down(vk::kUp, 0, grey | kLeftCtrl), 0x8D00},
      {down(vk::kLeft, 0, grey | kRightCtrl), 0x7300},
      {down(vk::kNext, 0, grey | kLeftCtrl | kShift), 0x7600},
      {down(vk::kHome, 0, grey | kLeftAlt), 0x9700},
      {down(vk::kDelete, 0, grey | kRightAlt), 0xA300},
      {down(vk::kInsert, 0, grey | kLeftAlt | kLeftCtrl), 0xA200},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(key_of(c.record), c.expected)
        << "vk " << hex(c.record.virtual_key) << " state " << hex(c.record.control_keys);
  }
}

TEST(Win32Keys, FunctionKeysWithEachShiftKey) {
  // F1-F10 run on from 0x3B, 0x54, 0x5E and 0x68; F11 and F12 lie apart.
  for (int n = 0; n < 12; ++n) {
    const auto virtual_key = static_cast<std::uint16_t>(vk::kF1 + n);
    const bool high = n >= 10;
    const int plain = high ? 0x85 + (n - 10) : 0x3B + n;
    const int shift = high ? 0x87 + (n - 10) : 0x54 + n;
    const int ctrl = high ? 0x89 + (n - 10) : 0x5E + n;
    const int alt = high ? 0x8B + (n - 10) : 0x68 + n;
    // Appended in place: GCC 12 at -O3 reports a false overlap for "F" + a string.
    std::string name = "F";
    name += std::to_string(n + 1);
    EXPECT_EQ(key_of(down(virtual_key)), plain << 8) << name;
    EXPECT_EQ(key_of(down(virtual_key, 0, kShift)), shift << 8) << "Shift-" << name;
    EXPECT_EQ(key_of(down(virtual_key, 0, kLeftCtrl)), ctrl << 8) << "Ctrl-" << name;
    EXPECT_EQ(key_of(down(virtual_key, 0, kLeftAlt)), alt << 8) << "Alt-" << name;
  }
  EXPECT_EQ(key_of(down(vk::kF1)), key::kF1);
  EXPECT_EQ(key_of(down(vk::kF1 + 8)), key::kF9);
}

TEST(Win32Keys, CharactersAndControlKeys) {
  const struct {
    KeyRecord record;
    std::optional<KeyCode> expected;
  } cases[] = {
      {down('A', u'a', 0, 0x1E), 'a'},
      {down('A', u'A', kShift, 0x1E), 'A'},
      {down('Q', u'Q', kShift, 0x10), 'Q'},
      {down(0xDE, u'é'), 0x82},
      {down(0xBA, u'ü'), 0x81},
      {down(0, u'│'), 0xB3},
      {down(0, u'\u00A0'), 0xFF},
      // Enter, Esc, Backspace, Tab; Ctrl-letters; Ctrl-C as a key.
      {down(0x0D, u'\r', 0, 0x1C), key::kEnter},
      {down(0x0D, u'\r', kEnhancedKey, 0x1C), key::kEnter},
      {down(0x1B, u'\x1b', 0, 0x01), key::kEsc},
      {down(0x08, u'\b', 0, 0x0E), key::kBackspace},
      {down(vk::kTab, u'\t', 0, 0x0F), key::kTab},
      {down(vk::kTab, u'\t', kShift, 0x0F), 0x0F00},
      // The same keys from a record without their character.
      {down(vk::kEscape, 0, 0, 0x01), key::kEsc},
      {down(vk::kReturn, 0, 0, 0x1C), key::kEnter},
      {down(vk::kBack, 0, 0, 0x0E), key::kBackspace},
      {down(vk::kTab, 0, 0, 0x0F), key::kTab},
      {down('C', u'\x03', kLeftCtrl, 0x2E), 3},
      {down('Z', u'\x1a', kRightCtrl, 0x2C), 26},
      {down('A', 0, kLeftCtrl, 0x1E), 1},
      // AltGr (Ctrl and right Alt) types characters.
      {down('Q', u'@', kLeftCtrl | kRightAlt, 0x10), '@'},
      // Alt with a letter or digit: its extended code, never the character.
      {down('Q', u'q', kLeftAlt, 0x10), 0x1000},
      {down('M', u'm', kLeftAlt, 0x32), 0x3200},
      {down('1', u'1', kLeftAlt, 0x02), 0x7800},
      {down(0xBB, u'=', kLeftAlt, 0x0D), 0x8300},
      // Nothing: a character code page 437 lacks, half a surrogate pair,
      // a key alone, a release, Ctrl-Break, Alt with a keypad digit.
      {down(0, u'€'), std::nullopt},
      {down(0, u'\xD83D'), std::nullopt},
      {down(0x10, 0, kShift, 0x2A), std::nullopt},
      {down(vk::kMenu, 0, kLeftAlt, 0x38), std::nullopt},
      {down(0x14, 0, 0, 0x3A), std::nullopt},
      {KeyRecord{false, 'A', 0x1E, u'a', 0}, std::nullopt},
      {KeyRecord{false, vk::kUp, 0x48, 0, kEnhancedKey}, std::nullopt},
      {down(vk::kCancel, 0, kLeftCtrl, 0x46), std::nullopt},
      {down(vk::kPrior, 0, kLeftAlt, 0x49), std::nullopt},
      {down(vk::kEnd, 0, kLeftAlt, 0x4F), std::nullopt},
      {down(0x61, 0, kLeftAlt, 0x4F), std::nullopt},
      // What Alt and keypad digits typed comes with Alt's release.
      {KeyRecord{false, vk::kMenu, 0x38, u'é', 0}, 0x82},
      {KeyRecord{false, vk::kMenu, 0x38, u'■', 0}, 0xFE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(key_of(c.record), c.expected)
        << (c.record.key_down ? "down" : "up") << " vk " << hex(c.record.virtual_key) << " char "
        << hex(c.record.character) << " state " << hex(c.record.control_keys);
  }
}

}  // namespace
}  // namespace vx::win32
