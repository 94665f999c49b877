// The greeting, date and time line of the status area, redrawn while the
// menu waits for a key.
#pragma once

#include <cstdint>

#include "screen/console.h"
#include "types/records.h"

namespace vx {

// Writes greeting, date and time of the local clock on console row 22.
void show_clock(Console& console, const MenuStore& store, std::int64_t time);

}  // namespace vx
