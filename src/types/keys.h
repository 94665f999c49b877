// The key codes the menu acts on. Characters are their own codes; extended
// keys are their scan code shifted left by 8.
#pragma once

#include "types/cell.h"

namespace vx::key {

constexpr KeyCode kBackspace = 0x0008;
constexpr KeyCode kTab = 0x0009;
constexpr KeyCode kEnter = 0x000D;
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

// A key that no command uses, for terminal keys without a meaning here
// (F10, shifted arrows, ...). The menu answers it with the bell, as it does
// Page Up and Page Down.
constexpr KeyCode kUnknownKey = 0xFF00;

}  // namespace vx::key
