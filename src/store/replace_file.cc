// What the POSIX and the Windows file replacement share.
#include "store/replace_file.h"

namespace vx {

std::string temporary_pattern(const std::string& path) {
  return path + ".XXXXXX";
}

}  // namespace vx
