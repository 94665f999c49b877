// Insert, Delete and Edit of menus and entries, in place, in memory. In the
// menu column they act on whole menus, which carry their row of entries with
// them; in the entry column on the entries of the current menu.
//
// Invariant kept: slots 0 to count - 1 hold named records in order; every slot
// from the count to 15 is all zero bytes.
#pragma once

#include "shell/app.h"
#include "shell/reaction.h"

namespace vx {

// The commands themselves, once the configuration gate has let them
// through: the main loop's command table asks for it first. Each leaves the
// saving to the main loop.
Reaction insert_here(App& app, const Selection& selection);
Reaction delete_here(App& app, const Selection& selection);
Reaction edit_here(App& app, const Selection& selection);

// The same, each asking for the configuration password first, when one is
// set and not yet given.
Reaction insert_command(App& app, const Selection& selection);
Reaction delete_command(App& app, const Selection& selection);
Reaction edit_command(App& app, const Selection& selection);

}  // namespace vx
