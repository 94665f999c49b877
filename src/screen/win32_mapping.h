// The Windows console's side of the grid and the keyboard as pure
// functions: cells to the console's characters and attribute words, key
// records to key codes. They need no Windows header, so they are built and
// tested on every platform; the Win32 console backend copies its records
// into these structs and the cells out of them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "types/cell.h"
#include "types/codepage.h"

namespace vx::win32 {

// The bits of a console attribute word (wincon.h's FOREGROUND_*,
// BACKGROUND_* and COMMON_LVB_*). The colour bits lie where a PC attribute
// byte has them; the blink bit of the PC is the console's bright
// background.
constexpr std::uint16_t kForegroundMask = 0x000F;
constexpr std::uint16_t kForegroundIntensity = 0x0008;
constexpr std::uint16_t kBackgroundMask = 0x00F0;
constexpr std::uint16_t kBackgroundIntensity = 0x0080;
constexpr std::uint16_t kUnderscore = 0x8000;

// One console cell as WriteConsoleOutputW takes it (CHAR_INFO).
struct ConsoleCell {
  char16_t character = u' ';
  std::uint16_t attributes = 0x07;

  bool operator==(const ConsoleCell&) const = default;
};
using ConsoleGrid = std::array<ConsoleCell, kScreenRows * kScreenColumns>;

// How a cell shows on the console. Colour: the attribute's colour and
// intensity bits as they are; the blink bit is dropped, since the console
// cannot blink and showing it as a bright background would hide a text
// whose colour is that bright background (0xEE: yellow on yellow).
// Monochrome, read as the terminal backend reads it: the intensity bit is
// bright white, foreground 1 underlined, any background but black reverse
// video (black on light grey, on bright white when bright). A foreground
// equal to the background is a blank in the background; character 0 is a
// blank too. The character is the glyph of its code in the code page.
ConsoleCell console_cell(CellWord word, bool mono, CodePage page = CodePage::cp437);

// The whole screen, row by row, for one WriteConsoleOutputW.
ConsoleGrid console_grid(const Grid& cells, bool mono, CodePage page = CodePage::cp437);

// The dwControlKeyState bits of a key record (wincon.h).
constexpr std::uint32_t kRightAlt = 0x0001;
constexpr std::uint32_t kLeftAlt = 0x0002;
constexpr std::uint32_t kRightCtrl = 0x0004;
constexpr std::uint32_t kLeftCtrl = 0x0008;
constexpr std::uint32_t kShift = 0x0010;
// A key of the grey block or the cursor keys, not of the numeric keypad.
constexpr std::uint32_t kEnhancedKey = 0x0100;

// The virtual key codes the mapping knows by name (winuser.h's VK_*).
namespace vk {
constexpr std::uint16_t kCancel = 0x03;  // Ctrl-Break
constexpr std::uint16_t kBack = 0x08;
constexpr std::uint16_t kTab = 0x09;
constexpr std::uint16_t kReturn = 0x0D;
constexpr std::uint16_t kEscape = 0x1B;
constexpr std::uint16_t kClear = 0x0C;  // keypad 5 without Num Lock
constexpr std::uint16_t kMenu = 0x12;   // Alt
constexpr std::uint16_t kPrior = 0x21;
constexpr std::uint16_t kNext = 0x22;
constexpr std::uint16_t kEnd = 0x23;
constexpr std::uint16_t kHome = 0x24;
constexpr std::uint16_t kLeft = 0x25;
constexpr std::uint16_t kUp = 0x26;
constexpr std::uint16_t kRight = 0x27;
constexpr std::uint16_t kDown = 0x28;
constexpr std::uint16_t kInsert = 0x2D;
constexpr std::uint16_t kDelete = 0x2E;
constexpr std::uint16_t kF1 = 0x70;
constexpr std::uint16_t kF12 = 0x7B;
}  // namespace vk

// A KEY_EVENT_RECORD without its repeat count.
struct KeyRecord {
  bool key_down = true;
  std::uint16_t virtual_key = 0;
  std::uint16_t scan_code = 0;
  char16_t character = 0;
  std::uint32_t control_keys = 0;
};

// The key a record stands for, as a DOS keyboard would have given it, or
// nothing. Cursor and function keys give their extended code, Shift, Ctrl
// and Alt forms included (Shift on a cursor key gives the plain key, as on
// DOS); Alt with a letter or digit gives the letter's extended code;
// characters their code in the code page (control characters as themselves:
// Enter 13, Esc 27, Backspace 8, Tab 9, Ctrl-C 3; the first four also from
// a record that carries only the virtual key). Nothing for a key
// release, a key alone like Shift, a character the code page lacks, and
// Ctrl-Break, which arrives through the console's control handler; but the
// release of Alt that ends a character typed as Alt and keypad digits gives
// that character.
std::optional<KeyCode> key_of(const KeyRecord& record, CodePage page = CodePage::cp437);

}  // namespace vx::win32
