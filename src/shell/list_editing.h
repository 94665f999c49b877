// Insert, Delete, Edit and Move of menus and entries, in place, in memory.
// In the menu column they act on whole menus, which carry their row of
// entries with them; in the entry column on the entries of the current menu.
//
// Invariant kept: slots 0 to count - 1 hold named records in order; every slot
// from the count to 15 is all zero bytes. The help lines of the data file
// (DataFile::help) move with their records, slot for slot, and are empty
// beyond the counts.
#pragma once

#include "shell/app.h"
#include "shell/reaction.h"

namespace vx {

// The commands themselves, once the configuration gate has let them
// through: the main loop's command table asks for it first. Each leaves the
// saving to the main loop. With the extended keys Esc leaves the form of
// Insert and Edit: the record as it was, a record made for the form taken
// out again, and nothing to save.
Reaction insert_here(App& app, const Selection& selection);
Reaction delete_here(App& app, const Selection& selection);
Reaction edit_here(App& app, const Selection& selection);

// Moves the selected menu or entry one slot up (by -1) or down (by 1), past
// its neighbour, the highlight with it. Nothing moves beyond the first or
// the last, nor the empty slot.
Reaction move_here(App& app, Selection& selection, int by);

// Moves a menu, with its row of entries, from slot `from` to slot `to` of
// the named menus, the menus between moving one slot towards `from`; or an
// entry within its menu. The help lines beside them (DataFile::help) move
// along. Nothing is asked or saved here: for the commands that move.
void move_menu(App& app, int from, int to);
void move_entry(App& app, int menu, int from, int to);

}  // namespace vx
