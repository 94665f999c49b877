// Find, one of the extended keys: a line in the status area where each typed
// character narrows the menus and entries to those whose names hold the
// text, and the highlight goes to them in turn. The main loop drives it a
// key at a time, as it drives the lists: while it is open the keys and
// clicks come here, and the clock and the screen saver go on as ever.
#pragma once

#include <string_view>
#include <vector>

#include "screen/backend.h"
#include "shell/app.h"
#include "shell/reaction.h"

namespace vx {

// Where the find line is drawn: the key help row (console row 24), the
// typed text after kFindPrompt from column 4, and the count ("3 of 7", or
// kFindNoMatch) ending in column 76.
constexpr const char* kFindPrompt = "Find: ";
constexpr const char* kFindNoMatch = "no match";
constexpr int kFindRow = 24;

// The longest text the line takes: a name's 29 characters. A longer one
// could match nothing.
constexpr int kFindLongest = 29;

// The menus and entries whose names hold `text`, letters compared as
// fold_of gives them in the names' code page (no case, an accented letter
// as its base letter), in menu order, each menu before its own entries, as
// highlights: a menu as (menu, -1), an entry as (menu, entry). Nothing for
// an empty text.
std::vector<Selection> find_matches(const MenuStore& store, std::string_view text,
                                    CodePage page = CodePage::cp437);

// Opens the find line (the `/` and F3 command); Esc puts the highlight back
// where `selection` has it now.
Reaction open_find(App& app, Selection& selection);

// One key while the find line is open.
Reaction find_key(App& app, Selection& selection, KeyCode key);

// One mouse event while the find line is open: a click on a match in the
// lists is Enter there, the wheel steps through the matches; anything else
// does nothing.
Reaction find_mouse(App& app, Selection& selection, const MouseEvent& event);

// Closes the find line as Esc does and draws the status area again, for
// the screen saver that starts while it is open.
void cancel_find(App& app, Selection& selection);

// Draws the find line, the cursor at the end of its text.
void draw_find_line(App& app);

// Puts the cursor back at the end of the find line's text, after the clock
// has moved it.
void place_find_cursor(App& app);

}  // namespace vx
