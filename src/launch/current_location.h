// Where the menu runs, as the launch script names it to come back there.
#pragma once

#include <optional>

#include "protocol/launch_protocol.h"

namespace vx {

// The working directory as a drive and a path below the root. On POSIX there
// is one drive, C, and the path is never cut: a cut path would strand the
// user; a folder that has gone away gives the root. On Windows the real
// drive letter and folder, in the console's code page, which cmd reads the
// script in, by its short (8.3) name where the code page cannot spell the
// long one; nothing when no drive line can reach the folder (a share) or no
// name of it is in the code page (a volume without short names).
std::optional<MenuLocation> current_location();

}  // namespace vx
