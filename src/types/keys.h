// The key codes the menu acts on. Characters are their own codes; extended
// keys are their scan code shifted left by 8.
#pragma once

#include <cstdint>
#include <optional>

#include "types/cell.h"

namespace vx::key {

constexpr KeyCode kBackspace = 0x0008;
constexpr KeyCode kTab = 0x0009;
// Ctrl with a letter gives the letter's control character.
constexpr KeyCode kCtrlL = 0x000C;
constexpr KeyCode kEnter = 0x000D;
constexpr KeyCode kCtrlU = 0x0015;
constexpr KeyCode kEsc = 0x001B;
constexpr KeyCode kF1 = 0x3B00;
constexpr KeyCode kF2 = 0x3C00;
constexpr KeyCode kF3 = 0x3D00;
constexpr KeyCode kF4 = 0x3E00;
constexpr KeyCode kF5 = 0x3F00;
constexpr KeyCode kF6 = 0x4000;
constexpr KeyCode kF7 = 0x4100;
constexpr KeyCode kF8 = 0x4200;
constexpr KeyCode kF9 = 0x4300;
constexpr KeyCode kHome = 0x4700;
constexpr KeyCode kUp = 0x4800;
constexpr KeyCode kPageUp = 0x4900;
constexpr KeyCode kLeft = 0x4B00;
constexpr KeyCode kRight = 0x4D00;
constexpr KeyCode kEnd = 0x4F00;
constexpr KeyCode kDown = 0x5000;
constexpr KeyCode kPageDown = 0x5100;
constexpr KeyCode kInsert = 0x5200;
constexpr KeyCode kDelete = 0x5300;
// Ctrl with Up and Down, as the PC keyboard gives them.
constexpr KeyCode kCtrlUp = 0x8D00;
constexpr KeyCode kCtrlDown = 0x9100;

// A key that no command uses, for terminal keys without a meaning here
// (F10, shifted arrows, ...). The menu answers it with the bell, as it does
// Page Up and Page Down.
constexpr KeyCode kUnknownKey = 0xFF00;

// Alt with a key of the typewriter block gives the key's own extended code,
// never its character: the letter rows' scan codes as they are (Alt-S is
// 0x1F00), the digit row's moved up by 0x76 (Alt-1 is 0x7800 to Alt-= at
// 0x8300). None of them is a cursor or function key (0x3B00-0x5300), so no
// Alt key is a command. Other scan codes have no Alt code.
constexpr std::uint16_t kFirstDigitScan = 0x02;
constexpr std::uint16_t kLastDigitScan = 0x0D;
constexpr std::uint16_t kAltDigitOffset = 0x76;
constexpr std::uint16_t kFirstLetterScan = 0x10;
constexpr std::uint16_t kLastLetterScan = 0x35;

constexpr std::optional<KeyCode> alt_code(std::uint16_t scan) {
  if (scan >= kFirstDigitScan && scan <= kLastDigitScan) {
    return static_cast<KeyCode>((scan + kAltDigitOffset) << 8);
  }
  if (scan >= kFirstLetterScan && scan <= kLastLetterScan) return static_cast<KeyCode>(scan << 8);
  return std::nullopt;
}

// The typewriter block of the US layout: each key's scan code with the
// character it types, alone and with Shift. A terminal sends Alt and a key as
// Esc and the key's character; this takes the character back to its key, so
// that Alt-S is the code the Windows console gives for it, with or without
// Shift.
struct TypewriterKey {
  std::uint8_t scan;
  char plain;
  char shifted;
};
// clang-format off
constexpr TypewriterKey kTypewriterKeys[] = {
    {0x02, '1', '!'},  {0x03, '2', '@'},   {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'},  {0x08, '7', '&'},   {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'},  {0x0D, '=', '+'},
    {0x10, 'q', 'Q'},  {0x11, 'w', 'W'},   {0x12, 'e', 'E'}, {0x13, 'r', 'R'}, {0x14, 't', 'T'},
    {0x15, 'y', 'Y'},  {0x16, 'u', 'U'},   {0x17, 'i', 'I'}, {0x18, 'o', 'O'}, {0x19, 'p', 'P'},
    {0x1A, '[', '{'},  {0x1B, ']', '}'},   {0x1C, '\r', '\r'},
    {0x1E, 'a', 'A'},  {0x1F, 's', 'S'},   {0x20, 'd', 'D'}, {0x21, 'f', 'F'}, {0x22, 'g', 'G'},
    {0x23, 'h', 'H'},  {0x24, 'j', 'J'},   {0x25, 'k', 'K'}, {0x26, 'l', 'L'}, {0x27, ';', ':'},
    {0x28, '\'', '"'}, {0x29, '`', '~'},   {0x2B, '\\', '|'},
    {0x2C, 'z', 'Z'},  {0x2D, 'x', 'X'},   {0x2E, 'c', 'C'}, {0x2F, 'v', 'V'}, {0x30, 'b', 'B'},
    {0x31, 'n', 'N'},  {0x32, 'm', 'M'},   {0x33, ',', '<'}, {0x34, '.', '>'}, {0x35, '/', '?'},
};
// clang-format on

// Alt with the key that types `character` on the US layout; nothing for a
// character no key of the table types.
constexpr std::optional<KeyCode> alt_of_character(char character) {
  for (const TypewriterKey& key : kTypewriterKeys) {
    if (key.plain == character || key.shifted == character) return alt_code(key.scan);
  }
  return std::nullopt;
}

}  // namespace vx::key
