// Path separators on Windows.
#include "store/machine_settings.h"
#include "store/paths.h"

namespace vx {

const char* path_separators() {
  return "/\\";
}

std::string user_settings_path(const char* config_home, const char*) {
  // APPDATA: the user's roaming application data, such as C:\Users\ann\AppData\Roaming.
  if (config_home == nullptr || config_home[0] == '\0') return std::string();
  std::string base = config_home;
  while (base.size() > 3 && (base.back() == '\\' || base.back() == '/')) base.pop_back();
  return base + "\\velmarix\\velmarix.conf";
}

}  // namespace vx
