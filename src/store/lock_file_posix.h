// The save lock's file on POSIX, shared by the lock of a held folder and the
// lock named by a path: the saving user's own regular file, mode 0600, so
// nobody else can open it and hold a save up.
#pragma once

#include <string>

namespace vx {

// Opens the lock file `name` in the folder `folder` (a descriptor), making
// it when missing and replacing one that is not in order (a link, a FIFO,
// another user's, or one others could open); -1 with errno set.
int open_save_lock(int folder, const std::string& name);

}  // namespace vx
