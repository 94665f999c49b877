// Reading the data file again while the menu runs: an administrator who
// pushes new menus to a fleet, or another session of the same menus, writes
// the file while this menu is open, and the change shows without a restart.
#pragma once

#include <string>

#include "shell/app.h"

namespace vx {

// Run by the main loop while it waits between commands, on the tick that
// redraws the clock: one stat of the data file through the held folder.
// Only when another file has taken its name, or its size or time of last
// write changed, is it read again, as at start (the trust rule judging what
// is read, the hash file with it), and its menus replace the shown ones,
// the highlight kept by name (kept_selection). The menus stay as they are,
// the user told by a notice, when the new file is refused, cannot be read,
// is gone or is cut short (a file rewritten in place is seen half-written);
// that version of the file is not tried again. Nothing is read while the
// store holds a change not yet saved: its save finds the file changed, says
// so and shows the file. True when the menus were replaced and the whole
// screen drawn anew but the lists.
bool watch_data_file(App& app, Selection& selection);

// Where the highlight goes when the menus `before` are replaced by `after`:
// to the menu and entry of the same names; when the entry is gone, to the
// same slot in that menu, within its entries; when the menu is gone, to the
// same slot in the menu column, within the menus. A highlight on the empty
// slot after the last stays on the empty slot after the last.
Selection kept_selection(const MenuStore& before, const MenuStore& after, Selection selection);

// Writes a notice over the status area that stands, with the clock held
// back, until the next key or click; the main loop then draws the status
// area again.
void show_notice(App& app, const std::string& message);

}  // namespace vx
