// Who runs the launch script on this system, which decides how the script
// writes its names and folders.
#pragma once

#include "protocol/launch_protocol.h"

namespace vx {

// The wrapper `m` on POSIX, cmd on Windows.
ScriptReader script_reader();

}  // namespace vx
