// Launching an entry: the menu never runs a program itself. It writes
// "batch.bat", which changes to the entry's drive and directory, runs its
// command and, unless the entry says otherwise, comes back and calls the
// wrapper "m" with the position characters of the highlight.
#pragma once

#include <cstdint>

#include "launch/current_location.h"
#include "protocol/launch_protocol.h"
#include "screen/console.h"
#include "screen/line_editor.h"
#include "types/records.h"

namespace vx {

// What write_launch_script returns when the arguments prompt was left with
// Esc (extended keys): nothing was written and nothing shown, and nothing
// is to happen, the menu going on even when quitting.
constexpr int kLaunchCancelled = -1;

// Asks for arguments when the entry wants them, then writes "batch.bat".
// Returns 1 when it was written; 0 after showing a message and waiting for a
// key when it could not be; kLaunchCancelled. `kiosk`: the menu runs in a
// kiosk (see below). `quitting`: the message adds that the menu ends all the
// same.
int write_launch_script(Console& console, const MenuStore& store, const ProgramEntry& entry,
                        std::int8_t menu_index, std::int8_t item_index, bool kiosk,
                        bool quitting = false, FieldKeys keys = FieldKeys::classic);

}  // namespace vx
