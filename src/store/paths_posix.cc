// Path separators on POSIX.
#include "store/machine_settings.h"
#include "store/paths.h"

namespace vx {

const char* path_separators() {
  return "/";
}

std::string user_settings_path(const char* config_home, const char* home) {
  std::string base;
  if (config_home != nullptr && config_home[0] == '/') {
    base = config_home;
  } else if (home != nullptr && home[0] == '/') {
    base = home;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // Appended piece by piece: GCC 12 at -O3 takes a literal added to a
    // string for an overlapping copy.
    if (base != "/") base += '/';
    base += ".config";
  } else {
    return std::string();
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (base == "/") base.clear();
  base += "/velmarix/velmarix.conf";
  return base;
}

}  // namespace vx
