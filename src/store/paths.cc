// The parts of a path.
#include "store/paths.h"

namespace vx {

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of(path_separators());
  if (slash == std::string::npos) return ".";
  // With the slash at index 0 the substring would be empty, losing the root.
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_name(const std::string& path) {
  const std::size_t slash = path.find_last_of(path_separators());
  // A path that ends in a separator, such as "a/b/", gives an empty name.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace vx
