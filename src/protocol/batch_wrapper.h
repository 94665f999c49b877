// The wrapper of a menu folder on Windows, "M.BAT", which cmd runs: it starts
// the menu in the folder that holds the batch file and its data file, then
// runs the launch script the menu left there. The script's last line, "m"
// with the two position characters, names the batch file again, and cmd
// carries on with it in place of the script (no "call"), so one cycle after
// another runs without the batch files nesting.
#pragma once

#include <string>

#include "types/cell.h"

namespace vx {

constexpr const char* kBatchWrapperName = "M.BAT";

// The bytes of "M.BAT" for the menu program at `menu_program`, a full path
// already in the console's code page (cmd reads the batch file in it). Lines
// end in CR LF. The menu gets the display marker (kMonoMarker when `mono`,
// else kColourMarker) and the wrapper's own first two arguments. Before the
// menu starts, the last launch script is deleted; after it, the script runs
// only when the menu ended with status 0, which it does only after writing a
// new one, so a script left over (one that cmd still holds open, which it
// cannot delete) never runs twice.
Bytes batch_wrapper_bytes(const std::string& menu_program, bool mono);

}  // namespace vx
