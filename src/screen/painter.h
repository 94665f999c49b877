// The one screen: background, double-line frame, the two list columns with
// their bars, and the status area. Each routine repaints its region whole
// from the store and keeps no state.
#pragma once

#include <cstdint>
#include <string>

#include "screen/console.h"
#include "types/records.h"

namespace vx {

constexpr const char* kBanner =
    "VELMARIX.EXE 1.0  Menu Program  -  free software by its developers";
constexpr const char* kKeyHelp =
    "\x18 \x19 \x1a \x1b HOME END ESC ENTER Delete Insert Edit Colors MenuCfg Quit SaveScr";

// Where draw_lists puts the bars (0-based grid positions): slot n of each
// list on row kFirstBarRow + n, menus in columns kMenuBarLeft-kMenuBarRight,
// entries in kEntryBarLeft-kEntryBarRight.
constexpr int kFirstBarRow = 2;
constexpr int kMenuBarLeft = 4;
constexpr int kMenuBarRight = 35;
constexpr int kEntryBarLeft = 43;
constexpr int kEntryBarRight = 74;

// Whether a protected entry's name is followed by a blank and
// kProtectedMark (with the extended keys). The mark is plain ASCII, so that
// it shows the same in every glyph set, ASCII alone included.
enum class ProtectedMark { hidden, shown };
constexpr char kProtectedMark = '*';

// In accessible mode (Console::accessible) the highlighted menu and entry
// carry this mark in the first cell of their bars, just before the name,
// so that the highlight can be read without its colour.
constexpr char kHighlightMark = '>';

// The character that the line or arrow `code` (code page 437) is drawn
// with: itself, or in accessible mode its ASCII stand-in (- | + for lines,
// ^ v > < for arrows), since a screen reader reads line drawing as noise.
std::uint8_t line_glyph(const Console& console, std::uint8_t code);

// Rows 0-24, columns 0-78 in text_colour. Cursor and attribute stay.
void fill_screen(Console& console, const MenuStore& store);
// The frame in frame_colour, of line_glyph. Cursor and attribute stay.
void draw_frame(Console& console, const MenuStore& store);
// Rows 20-23, columns 1-77 in text_colour. Cursor and attribute stay.
void clear_status_area(Console& console, const MenuStore& store);
// Both list columns: bars, then names; menu 0-15, entry 0-15 or -1. In
// accessible mode the highlighted ones carry kHighlightMark, and the cursor
// is left on the highlight (put_cursor_on_highlight).
void draw_lists(Console& console, const MenuStore& store, std::int8_t menu, std::int8_t entry,
                ProtectedMark mark = ProtectedMark::hidden);
// Puts the cursor on the first character of the highlighted name in the
// column that has the focus: the entry's when `entry` is 0-15, else the
// menu's. Where a braille display shows the cells around the cursor, this
// is what it shows.
void put_cursor_on_highlight(Console& console, std::int8_t menu, std::int8_t entry);
// Title, banner and key help in a cleared status area; the key help's
// arrows of line_glyph.
void show_status(Console& console, const MenuStore& store);
// The banner's row of the status area (console row 23) anew: the help line
// of the highlighted menu or entry, centred, in place of the banner, or the
// banner when `help` is empty (then cursor and attribute as write_status
// leaves them; else they stay).
void show_banner_row(Console& console, const MenuStore& store, const std::string& help);

// Writes text at console position (x, y) in the attribute of text_colour,
// which stays the console's attribute.
void write_status(Console& console, const MenuStore& store, int x, int y, const char* text);
// Clears the status area, then write_status.
void show_prompt(Console& console, const MenuStore& store, int x, int y, const char* text);
// The console column (1-based) where a text of `length` characters starts
// when centred between the frame's sides, as the title, messages and
// warnings are; never left of the frame's inner column.
int centred_x(std::size_t length);

// Writes a message centred in the status area from console row y down, as
// write_status does: a message wider than the area goes on in the next row,
// broken at blanks.
void write_centred(Console& console, const MenuStore& store, int y, const std::string& text);

}  // namespace vx
