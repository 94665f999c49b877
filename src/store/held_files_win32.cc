// The files of a held menu folder on Windows, where a held folder is its
// path: the path-based calls, unchanged.
#include <cerrno>

#include "store/held_files.h"

namespace vx {

HeldRead read_held_file(const TrustedFolder& folder, const std::string& name, const TrustedUser&,
                        std::size_t limit) {
  HeldRead read;
  if (!read_current_file(folder.path_of(name), limit, read.exists, read.bytes, read.error)) {
    if (read.error == 0) read.error = EIO;
  } else {
    read.error = 0;
  }
  return read;
}

HeldLock::~HeldLock() = default;

int HeldLock::open(const TrustedFolder& folder, const std::string& name) {
  folder_ = &folder;
  name_ = name;
  return path_lock_.open(folder.path_of(name), std::string());
}

LockAttempt HeldLock::try_lock(int& error) {
  return path_lock_.try_lock(error);
}

void remove_stale_temporaries_at(const TrustedFolder& folder, const std::string& name) {
  remove_stale_temporaries(folder.path_of(name));
}

}  // namespace vx
