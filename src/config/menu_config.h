// The configuration dialog: title, clock form, reset-highlight, the Exit to
// Dos entry, the screen-saver delay and entry, and the two passwords, each
// edited where it lies. Closes configuration again when it ends.
#pragma once

#include <cstdint>
#include <string>

#include "screen/console.h"
#include "screen/line_editor.h"
#include "store/password_file.h"
#include "types/records.h"

namespace vx {

// Reads a delay as typed: leading blanks, an optional sign, digits up to the
// first non-digit. Clamped into 0-32767, so it is never negative.
std::int16_t parse_seconds(const char* text);
// Whether the delay field takes the text: not once it reads as more than
// 32767 seconds, so the key that would make it so rings the bell instead.
// A minus sign is taken, and gives 0 (never).
bool seconds_fit(const char* text);

// Makes the hash of a typed password, "" when none can be made.
using PasswordHasher = std::string (*)(const char* clear);

// Runs the dialog on the store and clears `config_unlocked` when it ends. In
// a hashed menu the password fields start empty, since the passwords are
// not known, and a field left empty keeps its hash; a typed one replaces it
// in `passwords`, hashed by `hash`. A typed password that cannot be hashed
// is said so in the status area, and its old hash is kept. With the
// extended keys Esc, in any field or at any question, leaves the dialog with
// the store and `passwords` as they were before it. True when the dialog
// ran to its end; false when Esc left it.
bool configure_menu(Console& console, MenuStore& store, bool& config_unlocked, Passwords& passwords,
                    PasswordHasher hash = hash_password, FieldKeys keys = FieldKeys::classic);

}  // namespace vx
