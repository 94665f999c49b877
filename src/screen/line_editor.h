// The one-line field editor behind every input of the menu: characters are
// added at the end and removed from the end; every change is in the buffer at
// once, and there is no cancel.
#pragma once

#include <cstdint>

#include "screen/console.h"

namespace vx {

// Edits the NUL-terminated text in buffer (at most size - 1 characters) at the
// cursor, in the given attribute. Returns the key that ended the edit: Enter,
// Up, Left, Right or Down. The cursor shows only meanwhile.
KeyCode edit_line(Console& console, std::uint8_t attribute, char* buffer, int size);

// Like edit_line, but every character shows as '*'; the buffer still holds
// what was typed.
KeyCode edit_secret(Console& console, std::uint8_t attribute, char* buffer, int size);

}  // namespace vx
