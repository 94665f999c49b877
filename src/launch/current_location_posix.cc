// Where the menu runs, on POSIX.
#include "launch/current_location.h"

namespace vx {

std::optional<MenuLocation> current_location() {
  // A folder that has gone away leaves the root; the wrapper goes back to
  // the menu folder by itself.
  return MenuLocation{'c', dos_directory(working_directory())};
}

}  // namespace vx
