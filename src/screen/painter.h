// The one screen: background, double-line frame, the two list columns with
// their bars, and the status area. Each routine repaints its region whole
// from the store and keeps no state.
#pragma once

#include <cstdint>

#include "screen/console.h"
#include "store/records.h"

namespace vx {

constexpr const char* kBanner =
    "VELMARIX.EXE 1.0  Menu Program  -  free software by its developers";
constexpr const char* kKeyHelp =
    "\x18 \x19 \x1a \x1b HOME END ESC ENTER Delete Insert Edit Colors MenuCfg Quit SaveScr";

// Rows 0-24, columns 0-78 in text_colour. Cursor and attribute stay.
void fill_screen(Console& console, const MenuStore& store);
// The frame in frame_colour. Cursor and attribute stay.
void draw_frame(Console& console, const MenuStore& store);
// Rows 20-23, columns 1-77 in text_colour. Cursor and attribute stay.
void clear_status_area(Console& console, const MenuStore& store);
// Both list columns: bars, then names; menu 0-15, entry 0-15 or -1.
void draw_lists(Console& console, const MenuStore& store, std::int8_t menu, std::int8_t entry);
// Title, banner and key help in a cleared status area.
void show_status(Console& console, const MenuStore& store);

}  // namespace vx
