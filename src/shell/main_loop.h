// The main loop: draws the lists, waits for a key or a mouse event while
// keeping the clock current and watching the idle time, and dispatches it.
#pragma once

#include "screen/backend.h"
#include "shell/app.h"
#include "shell/reaction.h"

namespace vx {

// What a key of the command table does.
enum class Command {
  enter,  // Enter, Right
  back,   // Esc, Q, q: quit in the menu column, back in the entry column
  left,   // Left
  screen_saver,
  colours,
  menu_config,
  insert,
  remove,
  edit,
  home,
  end,
  up,
  down,
  find,         // /, F3: the find line (extended keys)
  keys_screen,  // F1: the keys screen (extended keys)
  help,         // H, h: edit the highlighted item's help line (extended keys)
  move_up,      // Ctrl-Up, +: the menu or entry one slot up (extended keys)
  move_down,    // Ctrl-Down, -: one slot down (extended keys)
  redraw,       // Ctrl-L: the whole screen sent again (extended keys)
  none,         // not in the table: the bell
};

// Looks a key up in the command table; whole 16-bit codes only. The keys of
// the extended set count only with `extended`.
Command command_for(KeyCode key, bool extended = false);

// Runs one key's command and says what is to follow: a command that changes
// the menus is refused first when this run cannot save them, and one behind
// the configuration gate asks for its password next. While the find line
// is open the key is the find line's.
Reaction run_command(App& app, Selection& selection, KeyCode key);

// Runs one mouse event: a click on a menu or an entry moves the highlight
// there, as far as Up and Down could; a click on the highlighted one or a
// double click is Enter; the wheel is Up and Down. Anything else does
// nothing, without a bell. While the find line is open the event is the
// find line's.
Reaction run_mouse(App& app, Selection& selection, const MouseEvent& event);

// Carries out what a command asked for; true when the menu is to end.
bool carry_out(App& app, Selection& selection, const Reaction& reaction);

// Runs passes until a launch script has been written or Quit could not
// write one.
void main_loop(App& app, Selection& selection);

}  // namespace vx
