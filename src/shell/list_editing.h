// Insert, Delete, Edit and Move of menus and entries, in place, in memory.
// In the menu column they act on whole menus, which carry their row of
// entries with them; in the entry column on the entries of the current menu.
//
// Invariant kept: slots 0 to count - 1 hold named records in order; every slot
// from the count to 15 is all zero bytes.
#pragma once

#include "shell/app.h"
#include "shell/reaction.h"

namespace vx {

// Each asks for the configuration password first, when one is set and not
// yet given, and leaves the saving to the main loop. With the extended keys
// Esc leaves the form of Insert and Edit: the record as it was, a record
// made for the form taken out again, and nothing to save.
Reaction insert_command(App& app, const Selection& selection);
Reaction delete_command(App& app, const Selection& selection);
Reaction edit_command(App& app, const Selection& selection);

// Moves the selected menu or entry one slot up (by -1) or down (by 1), past
// its neighbour, the highlight with it. Nothing moves beyond the first or
// the last, nor the empty slot.
Reaction move_command(App& app, Selection& selection, int by);

}  // namespace vx
