// The colour screen: F1-F8 step the background and foreground of the four
// colour words, F9 restores the defaults, Esc leaves. The menu screen itself,
// redrawn after every key, is the preview.
#pragma once

#include "screen/console.h"
#include "screen/line_editor.h"
#include "types/records.h"

namespace vx {

// The colour rules, on a whole colour word (character byte and blink kept).
CellWord background_step(CellWord w);
CellWord foreground_step(CellWord w);
CellWord background_toggle(CellWord w);
// The mask for the monochrome foreground step, which cycles 7 8 9 15 0 1.
CellWord mono_step(CellWord w);

// Applies one key of the colour screen. False for a key it does not hold.
bool apply_colour_key(MenuStore& store, bool mono, KeyCode key);

// The help of the status area. With the extended keys it says which key
// changes which colour, in a table over the status area's rows.
void show_colour_help(Console& console, const MenuStore& store,
                      FieldKeys keys = FieldKeys::classic);
// The colour screen, until Esc; mono selects the monochrome rules. With the
// extended keys Ctrl-L has the whole screen drawn again.
void configure_colours(Console& console, MenuStore& store, bool mono,
                       FieldKeys keys = FieldKeys::classic);

}  // namespace vx
