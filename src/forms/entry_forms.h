// The two forms of the status area: a menu's name, and the eight fields of a
// program entry. Every keystroke changes the record at once. With the
// classic keys neither form can be cancelled; with the extended keys Esc
// leaves either, the record as it was before the form. The store gives the
// colours; the record may lie inside it.
#pragma once

#include "screen/console.h"
#include "screen/line_editor.h"
#include "types/records.h"

namespace vx {

// Asks for the menu's name at "Menu Name: ". Returns the key that ended it;
// Esc (extended keys only) with the name as it was.
KeyCode edit_menu_name(Console& console, const MenuStore& store, MenuEntry& menu,
                       FieldKeys keys = FieldKeys::classic);

// Edits all eight fields; Enter on the last field ends the form. Returns
// Enter, or Esc (extended keys only) with the entry as it was.
KeyCode edit_program_entry(Console& console, const MenuStore& store, ProgramEntry& entry,
                           FieldKeys keys = FieldKeys::classic);

}  // namespace vx
