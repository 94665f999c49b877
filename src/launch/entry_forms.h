// The two forms of the status area: a menu's name, and the eight fields of a
// program entry. Every keystroke changes the record at once; neither form can
// be cancelled.
#pragma once

#include "shell/app.h"

namespace vx {

// Asks for the menu's name at "Menu Name: ". Returns the key that ended it.
KeyCode edit_menu_name(App& app, MenuEntry& menu);

// Edits all eight fields; Enter on the last field ends the form. Returns Enter.
KeyCode edit_program_entry(App& app, ProgramEntry& entry);

}  // namespace vx
