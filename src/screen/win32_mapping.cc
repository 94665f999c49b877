// Cells and keys between the program and the Windows console.
#include "screen/win32_mapping.h"

#include "types/codepage.h"
#include "types/keys.h"

namespace vx::win32 {
namespace {

constexpr std::uint16_t kLightGrey = 0x07;
constexpr std::uint16_t kBrightWhite = 0x0F;

// The extended codes of a cursor or function key with each shift key
// (scan codes, 0 where the DOS keyboard gives none).
struct ExtendedKey {
  std::uint16_t virtual_key;
  std::uint8_t plain;
  std::uint8_t shift;
  std::uint8_t ctrl;
  std::uint8_t alt;
};

// Shift on a cursor key gives the plain key's code on DOS, so that is what
// the table holds for it.
// clang-format off
constexpr ExtendedKey kExtendedKeys[] = {
    {vk::kHome,   0x47, 0x47, 0x77, 0x97},
    {vk::kUp,     0x48, 0x48, 0x8D, 0x98},
    {vk::kPrior,  0x49, 0x49, 0x84, 0x99},
    {vk::kLeft,   0x4B, 0x4B, 0x73, 0x9B},
    {vk::kClear,  0x4C, 0x4C, 0x8F, 0x00},
    {vk::kRight,  0x4D, 0x4D, 0x74, 0x9D},
    {vk::kEnd,    0x4F, 0x4F, 0x75, 0x9F},
    {vk::kDown,   0x50, 0x50, 0x91, 0xA0},
    {vk::kNext,   0x51, 0x51, 0x76, 0xA1},
    {vk::kInsert, 0x52, 0x52, 0x92, 0xA2},
    {vk::kDelete, 0x53, 0x53, 0x93, 0xA3},
    {vk::kF1,     0x3B, 0x54, 0x5E, 0x68},
    {vk::kF1 + 1, 0x3C, 0x55, 0x5F, 0x69},
    {vk::kF1 + 2, 0x3D, 0x56, 0x60, 0x6A},
    {vk::kF1 + 3, 0x3E, 0x57, 0x61, 0x6B},
    {vk::kF1 + 4, 0x3F, 0x58, 0x62, 0x6C},
    {vk::kF1 + 5, 0x40, 0x59, 0x63, 0x6D},
    {vk::kF1 + 6, 0x41, 0x5A, 0x64, 0x6E},
    {vk::kF1 + 7, 0x42, 0x5B, 0x65, 0x6F},
    {vk::kF1 + 8, 0x43, 0x5C, 0x66, 0x70},
    {vk::kF1 + 9, 0x44, 0x5D, 0x67, 0x71},
    {vk::kF12 - 1, 0x85, 0x87, 0x89, 0x8B},
    {vk::kF12,    0x86, 0x88, 0x8A, 0x8C},
};
// clang-format on

// Shift-Tab's extended code.
constexpr KeyCode kBackTab = 0x0F00;

bool any(std::uint32_t state, std::uint32_t keys) {
  return (state & keys) != 0;
}

// The code of a typed character in the code page, or nothing. Control
// characters are keys of their own (Enter, Esc, Ctrl-letters), not glyphs.
std::optional<KeyCode> character_key(char16_t character, CodePage page) {
  if (character < 0x20 || character == 0x7F) return character;
  // Half of a pair: no code page's character lies beyond the first plane.
  if (character >= 0xD800 && character <= 0xDFFF) return std::nullopt;
  const int code = code_of(page, character);
  if (code < 0) return std::nullopt;
  return static_cast<KeyCode>(code);
}

std::optional<KeyCode> extended_key(const KeyRecord& record) {
  for (const ExtendedKey& key : kExtendedKeys) {
    if (key.virtual_key != record.virtual_key) continue;
    const std::uint32_t state = record.control_keys;
    const bool function_key = record.virtual_key >= vk::kF1 && record.virtual_key <= vk::kF12;
    std::uint8_t scan = key.plain;
    if (any(state, kLeftAlt | kRightAlt)) {
      // Alt with a keypad key types a character by its number, given when
      // Alt is let go; only the grey keys have Alt codes.
      if (!function_key && !any(state, kEnhancedKey)) return std::nullopt;
      scan = key.alt;
    } else if (any(state, kLeftCtrl | kRightCtrl)) {
      scan = key.ctrl;
    } else if (any(state, kShift)) {
      scan = key.shift;
    }
    if (scan == 0) return std::nullopt;
    return static_cast<KeyCode>(scan << 8);
  }
  return std::nullopt;
}

}  // namespace

ConsoleCell console_cell(CellWord word, bool mono, CodePage page) {
  const std::uint8_t attribute = attribute_of(word);
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  ConsoleCell cell;
  const bool blank = foreground == background;
  cell.character = blank ? u' ' : static_cast<char16_t>(glyph_of(page, word & 0xFF));
  if (!mono) {
    cell.attributes = static_cast<std::uint16_t>(attribute & 0x7F);
    return cell;
  }
  const bool bright = (foreground & 0x08) != 0 && !blank;
  if (background != 0) {
    cell.attributes = (bright ? kBrightWhite : kLightGrey) << 4;
  } else {
    cell.attributes = bright ? kBrightWhite : kLightGrey;
  }
  if ((foreground & 0x07) == 1 && !blank) cell.attributes |= kUnderscore;
  return cell;
}

ConsoleGrid console_grid(const Grid& cells, bool mono, CodePage page) {
  ConsoleGrid grid;
  for (std::size_t i = 0; i < cells.size(); ++i) grid[i] = console_cell(cells[i], mono, page);
  return grid;
}

std::optional<KeyCode> key_of(const KeyRecord& record, CodePage page) {
  if (!record.key_down) {
    // The character typed as Alt and its number on the keypad.
    if (record.virtual_key == vk::kMenu && record.character != 0) {
      return character_key(record.character, page);
    }
    return std::nullopt;
  }
  if (std::optional<KeyCode> key = extended_key(record)) return key;
  // Ctrl-Break reaches the program through the control handler as well.
  if (record.virtual_key == vk::kCancel) return std::nullopt;
  const std::uint32_t state = record.control_keys;
  if (record.virtual_key == vk::kTab && any(state, kShift)) return kBackTab;
  const bool alt = any(state, kLeftAlt | kRightAlt);
  const bool ctrl = any(state, kLeftCtrl | kRightCtrl);
  // Ctrl with Alt is AltGr, which types characters of its own.
  // Alt with a key of the typewriter block: its extended code, as DOS gives
  // it and the terminal backend decodes it, so that Alt-Q is not the letter q.
  if (alt && !ctrl) return record.character != 0 ? key::alt_code(record.scan_code) : std::nullopt;
  if (record.character != 0) return character_key(record.character, page);
  // A console that leaves out the character of these keys still names them.
  switch (record.virtual_key) {
    case vk::kEscape:
      return key::kEsc;
    case vk::kReturn:
      return key::kEnter;
    case vk::kBack:
      return key::kBackspace;
    case vk::kTab:
      return key::kTab;
    default:
      break;
  }
  // A layout that gives Ctrl and a letter no character: the DOS control code.
  if (ctrl && !alt && record.virtual_key >= 'A' && record.virtual_key <= 'Z') {
    return static_cast<KeyCode>(record.virtual_key - 'A' + 1);
  }
  return std::nullopt;
}

}  // namespace vx::win32
