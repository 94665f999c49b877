// The two forms of the status area: a menu's name, and the eight fields of a
// program entry. Every keystroke changes the record at once; neither form can
// be cancelled. The store gives the colours; the record may lie inside it.
#pragma once

#include "screen/console.h"
#include "types/records.h"

namespace vx {

// Asks for the menu's name at "Menu Name: ". Returns the key that ended it.
KeyCode edit_menu_name(Console& console, const MenuStore& store, MenuEntry& menu);

// Edits all eight fields; Enter on the last field ends the form. Returns Enter.
KeyCode edit_program_entry(Console& console, const MenuStore& store, ProgramEntry& entry);

}  // namespace vx
