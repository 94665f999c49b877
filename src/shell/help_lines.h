// The help lines of menus and entries (store/help_file.h) in the menu: shown
// on the banner's row while their item is highlighted, and edited there with
// H among the extended keys.
#pragma once

#include <string>

#include "shell/app.h"
#include "shell/reaction.h"

namespace vx {

// The help line of the highlighted menu (in the menu column) or entry, or
// nullptr on an empty slot.
const std::string* highlighted_help(const App& app, const Selection& selection);

// Draws the banner's row for the highlight: its help line, or the banner.
// A menu without help lines never draws it here, so it looks and costs as
// it did before they were there.
void draw_help_line(App& app, const Selection& selection);

// H: edits the help line of the highlighted menu or entry in the status
// area; an empty line removes it. The main loop has asked for the checks of
// a change, the help file's own and the configuration gate, and saves.
Reaction help_command(App& app, const Selection& selection);

}  // namespace vx
