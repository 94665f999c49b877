// Insert, Delete and Edit of menus and entries, in place, in memory. In the
// menu column they act on whole menus, which carry their row of entries with
// them; in the entry column on the entries of the current menu.
//
// Invariant kept: slots 0 to count - 1 hold named records in order; every slot
// from the count to 15 is all zero bytes.
#pragma once

#include "shell/app.h"

namespace vx {

void insert_command(App& app, const Selection& selection);
void delete_command(App& app, const Selection& selection);
void edit_command(App& app, const Selection& selection);

}  // namespace vx
