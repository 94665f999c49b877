// The greeting, date and time line of the status area, redrawn while the
// menu waits for a key.
#pragma once

#include <cstdint>

#include "screen/console.h"
#include "shell/app.h"
#include "types/records.h"

namespace vx {

// How much of the time the clock shows. Seconds change the line every
// second; hours and minutes alone (accessible mode) leave it, greeting
// included, as it is for a minute, so that a screen reader has nothing to
// announce in between.
enum class ClockDetail { seconds, minutes };

// Writes greeting, date and time of the local clock on console row 22.
void show_clock(Console& console, const MenuStore& store, std::int64_t time,
                ClockDetail detail = ClockDetail::seconds);

// The clock of this run: without seconds in accessible mode.
inline ClockDetail clock_detail(const App& app) {
  return app.accessible ? ClockDetail::minutes : ClockDetail::seconds;
}

}  // namespace vx
