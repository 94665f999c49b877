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

// The sample menus Editors, System and Shell added to the built-in store,
// for one user's own menu folder. Editors lists only the editors that are
// available, plus the user's own ($VISUAL or $EDITOR). Entries that print
// and end pause so their output can be read. The editors and the shell
// start in the home folder of whoever runs them ("cd;" before the command),
// so no user's folder is written into an entry.
MenuStore sample_store(const ProgramAvailable& available);

// The sample menu of a shared menu folder, which kiosks use too: programs
// that print and end, and top in its secure mode; nothing that can start a
// shell (no shell, editor, or pager without its restricted mode).
MenuStore system_sample_store();

// Lookup for `sample_store` in the folders of `path`, a value of PATH
// (nullptr when it is not set).
bool program_on_path(const std::string& name, const char* path);

}  // namespace vx
