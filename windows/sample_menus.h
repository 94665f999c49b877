// The sample menus that VXSETUP puts into a new data file on Windows:
// commands that every Windows machine has, so a newcomer sees a working menu
// at once.
#pragma once

#include "types/records.h"

namespace vx {

// The sample menus Files, Editors, System and Shell added to the built-in
// store. Their entries run from the root of `system_drive` (a lower-case
// letter); those that work on the user's files change to the folder of
// whoever runs them (%USERPROFILE%, expanded by cmd when the launch script
// runs), so no user's folder is written into an entry. Entries that print
// and end pause, so their output can be read.
MenuStore windows_sample_store(char system_drive);

}  // namespace vx
