// Where the menu runs, as the launch script names it to come back there.
#pragma once

#include <optional>

#include "protocol/launch_protocol.h"

namespace vx {

// The working directory as a drive and a path below the root. On POSIX there
// is one drive, C, and the path is never cut: a cut path would strand the
// user; a folder that has gone away gives the root. On Windows the real
// drive letter and folder, in the console's code page, which cmd reads the
// script in; nothing when no drive line can reach the folder (a share) or
// the code page cannot spell its name.
std::optional<MenuLocation> current_location();

}  // namespace vx
