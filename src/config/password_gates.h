// The two password checks: the configuration gate in front of every
// configuration command, and the protection check before a protected launch.
#pragma once

#include "screen/console.h"
#include "store/password_file.h"
#include "types/records.h"

namespace vx {

// Asks for a password in the status area unless none is set. Typed
// characters do not show. True when the answer is the password exactly: the
// data file's field, or in a hashed menu the hash's password. A hash file
// that cannot be read opens nothing: its reason is shown instead of a prompt.
bool ask_password(Console& console, const MenuStore& store, const Passwords& passwords,
                  PasswordKind kind);

// True when configuration may go on; asks for config_password unless
// `unlocked`, and sets `unlocked` once it has been given.
bool configuration_gate(Console& console, const MenuStore& store, const Passwords& passwords,
                        bool& unlocked);

// Clears the status area; for a protected entry shows "<name> is protected."
// and asks for program_password. True when the launch may go on.
bool protection_check(Console& console, const MenuStore& store, const Passwords& passwords,
                      const ProgramEntry& entry);

}  // namespace vx
