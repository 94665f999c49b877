// What m tells each menu it starts through the menu's environment: the data
// file of the session's menu folder, and the options of m's own command line
// that the menu acts on.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vx {

// The options of m that reach the menu.
struct MenuOptions {
  bool kiosk = false;       // --kiosk, or started as m-kiosk
  bool ascii = false;       // --ascii
  bool no_mouse = false;    // --no-mouse
  bool accessible = false;  // --accessible
};

// The variables set for every start of the menu, NAME and VALUE, in the
// order they are set. A kiosk clears every VELMARIX_* variable of the
// environment it was started with; these m sets itself, from its own
// command line, so they hold in a kiosk too.
std::vector<std::pair<std::string, std::string>> menu_environment(const std::string& data_file,
                                                                  const MenuOptions& options);

}  // namespace vx
