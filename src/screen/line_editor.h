// The one-line field editor behind every input of the menu: characters are
// added at the end and removed from the end; every change is in the buffer at
// once. With the extended keys Esc ends the edit too, for the caller to put
// back what the fields held before.
#pragma once

#include <cstdint>

#include "screen/console.h"

namespace vx {

// The keys of a field. Classic: as they have always been, Esc, Ctrl-U and
// Ctrl-L ringing the bell. Extended (`keys = extended`): Esc ends the edit,
// Ctrl-U empties the field, Ctrl-L has the whole screen drawn again.
enum class FieldKeys { classic, extended };

// Edits the NUL-terminated text in buffer (at most size - 1 characters) at the
// cursor, in the given attribute. Returns the key that ended the edit: Enter,
// Up, Left, Right or Down, and with the extended keys Esc, the buffer then
// holding what was typed. The cursor shows only meanwhile. The field takes
// printable ASCII; any other character rings the bell.
KeyCode edit_line(Console& console, std::uint8_t attribute, char* buffer, int size,
                  FieldKeys keys = FieldKeys::classic);

// Whether a field takes the text it would hold once a character is added.
using FieldCheck = bool (*)(const char* text);

// Like edit_line, but a character typed or pasted goes in only when `takes`
// takes the text the field would then hold; else it rings the bell, as one
// past the field's end does.
KeyCode edit_checked_line(Console& console, std::uint8_t attribute, char* buffer, int size,
                          FieldCheck takes, FieldKeys keys = FieldKeys::classic);

// Like edit_line, for a name or a title, which people read: the field
// takes the letters of the console's code page beyond ASCII too
// (national_letter: none in code page 437). What reaches a shell, a drive
// or a folder stays ASCII, in edit_line.
KeyCode edit_name(Console& console, std::uint8_t attribute, char* buffer, int size,
                  FieldKeys keys = FieldKeys::classic);

// Like edit_line, but every character shows as '*'; the buffer still holds
// what was typed.
KeyCode edit_secret(Console& console, std::uint8_t attribute, char* buffer, int size,
                    FieldKeys keys = FieldKeys::classic);

}  // namespace vx
