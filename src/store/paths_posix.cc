// Path separators on POSIX.
#include "store/paths.h"

namespace vx {

const char* path_separators() {
  return "/";
}

}  // namespace vx
