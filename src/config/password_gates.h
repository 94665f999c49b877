// The two password checks: the configuration gate in front of every
// configuration command, and the protection check before a protected launch.
#pragma once

#include "protocol/gate_report.h"
#include "screen/console.h"
#include "screen/line_editor.h"
#include "store/password_file.h"
#include "types/records.h"

namespace vx {

// The wait in seconds after the n-th wrong answer in a row: 1, 2, 4 and so
// on, at most 30.
int gate_delay_seconds(int in_a_row);

// Asks for a password in the status area unless none is set. Typed
// characters do not show. True when the answer is the password exactly: the
// data file's field, or in a hashed menu the hash's password. A hash file
// that cannot be read opens nothing: its reason is shown instead of a prompt.
// A right answer ends the record's row; a wrong one is counted at `gate`,
// and the prompt then waits its delay on the console's clock with "Wrong
// password." in the status area, throwing away what is typed meanwhile, so
// that guesses come slowly however they are typed. With the extended keys
// Esc leaves the prompt: false, nothing checked and nothing counted.
bool ask_password(Console& console, const MenuStore& store, const Passwords& passwords,
                  PasswordKind kind, GateRecord& record, FieldKeys keys = FieldKeys::classic);

// True when configuration may go on; asks for config_password unless
// `unlocked`, and sets `unlocked` once it has been given.
bool configuration_gate(Console& console, const MenuStore& store, const Passwords& passwords,
                        bool& unlocked, GateRecord& record, FieldKeys keys = FieldKeys::classic);

// Clears the status area; for a protected entry shows "<name> is protected."
// and asks for program_password. True when the launch may go on.
bool protection_check(Console& console, const MenuStore& store, const Passwords& passwords,
                      const ProgramEntry& entry, GateRecord& record,
                      FieldKeys keys = FieldKeys::classic);

}  // namespace vx
