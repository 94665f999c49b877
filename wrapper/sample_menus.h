// The data file that the set-up program writes: the built-in store, and on
// request a few sample menus with real commands, so that a newcomer sees a
// working menu at once.
#pragma once

#include <functional>
#include <string>

#include "types/records.h"

namespace vx {

// Whether a program of that name can be found on PATH.
using ProgramAvailable = std::function<bool(const std::string&)>;

// The sample menus Editors, System and Shell added to the built-in store.
// Editors lists only the editors that are available, plus the user's own
// ($VISUAL or $EDITOR). Entries that print and end pause so their output can
// be read. `home_folder` is where the editors and the shell start; one whose
// path does not fit an entry's directory field gives the root instead.
MenuStore sample_store(const std::string& home_folder, const ProgramAvailable& available);

// PATH lookup for `sample_store`.
bool program_on_path(const std::string& name);

}  // namespace vx
