// The menu's environment.
#include "wrapper/menu_environment.h"

#include "protocol/launch_protocol.h"

namespace vx {

std::vector<std::pair<std::string, std::string>> menu_environment(const std::string& data_file,
                                                                  const MenuOptions& options) {
  std::vector<std::pair<std::string, std::string>> variables{{kDataFileVariable, data_file}};
  // An option left off adds no pair at all. With kiosk and no_mouse set, the result is the data
  // file, then the kiosk variable as "1", then the mouse variable as "0".
  if (options.kiosk) variables.emplace_back(kKioskVariable, "1");
  if (options.ascii) variables.emplace_back(kAsciiVariable, "1");
  if (options.no_mouse) variables.emplace_back(kMouseVariable, "0");
  if (options.accessible) variables.emplace_back(kAccessibleVariable, "1");
  return variables;
}

}  // namespace vx
