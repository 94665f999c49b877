// The main loop and its key table.
#include "shell/main_loop.h"

#include <string>
#include <utility>

#include "config/colour_config.h"
#include "config/menu_config.h"
#include "config/password_gates.h"
#include "launch/launch_script.h"
#include "screen/painter.h"
#include "shell/clock.h"
#include "shell/find_line.h"
#include "shell/help_lines.h"
#include "shell/keys_screen.h"
#include "shell/list_editing.h"
#include "shell/reloading.h"
#include "shell/saving.h"
#include "types/keys.h"

namespace vx {

namespace {

// The extended keys mark protected entries.
ProtectedMark protected_mark(const App& app) {
  return app.extended_keys ? ProtectedMark::shown : ProtectedMark::hidden;
}

// Where the cursor stands while the menu waits: where typing goes while
// the find line is open; else, in accessible mode, on the highlight, for
// the screen reader and the braille display that follow it. Every drawing
// moves the cursor, so it is put back before each wait.
void place_cursor(App& app, const Selection& selection) {
  if (app.find.open) {
    place_find_cursor(app);
  } else if (app.accessible) {
    put_cursor_on_highlight(app.console, selection.menu_index, selection.item_index);
  }
}

// The lists and, below them, the highlighted item's help line.
void draw_highlight(App& app, const Selection& selection) {
  draw_lists(app.console, app.store, selection.menu_index, selection.item_index,
             protected_mark(app));
  draw_help_line(app, selection);
}

// Launches an entry after its protection check; the menu, entry and the
// exit entry all go through here.
Reaction launch(App& app, const ProgramEntry& entry, std::int8_t menu, std::int8_t item) {
  if (!protection_check(app.console, app.store, app.data_file.passwords(), entry, app.gate_record,
                        field_keys(app)))
    return {};
  return Reaction{.repaint_status = true,
                  .end = write_launch_script(app.console, app.store, entry, menu, item, app.kiosk,
                                             false, field_keys(app)) == 1};
}

// Quit ends the menu once the Exit to Dos entry's password check has passed,
// also when its script cannot be written or started (a full disk, a damaged
// entry): a menu that cannot be left would trap the user at the terminal.
Reaction quit(App& app) {
  const ProgramEntry& exit_entry = app.store.exit_entry;
  if (!protection_check(app.console, app.store, app.data_file.passwords(), exit_entry,
                        app.gate_record, field_keys(app)))
    return {};
  const int written = write_launch_script(app.console, app.store, exit_entry, 0, -1, app.kiosk,
                                          true, field_keys(app));
  // Esc at the exit entry's arguments: the user chose to stay.
  if (written == kLaunchCancelled) return Reaction{.repaint_status = true};
  app.quit_without_script = written != 1;
  return Reaction{.repaint_status = true, .end = true};
}

// The handlers of the command table, each run once the checks of its row
// have passed. Positions come from the command line unchecked against the
// counts, but always within 0-15 and -1-15.

Reaction enter(App& app, Selection& selection) {
  const MenuStore& store = app.store;
  if (selection.item_index < 0) {
    if (named(store.menus[selection.menu_index].name)) selection.item_index = 0;
    return {};
  }
  const ProgramEntry& entry = store.items[selection.menu_index][selection.item_index];
  if (!named(entry.name)) return {};
  return launch(app, entry, selection.menu_index, selection.item_index);
}

Reaction back(App& app, Selection& selection) {
  if (selection.item_index >= 0) {
    selection.item_index = -1;
    return {};
  }
  return quit(app);
}

Reaction left(App&, Selection& selection) {
  selection.item_index = -1;
  return {};
}

Reaction screen_saver(App& app, Selection& selection) {
  const ProgramEntry& saver = app.store.saver_entry;
  // An unprotected screen saver starts without touching the status area.
  if (flag_yes(saver.protected_) &&
      !protection_check(app.console, app.store, app.data_file.passwords(), saver, app.gate_record,
                        field_keys(app))) {
    return {};
  }
  return Reaction{
      .repaint_status = true,
      .end = write_launch_script(app.console, app.store, saver, selection.menu_index,
                                 selection.item_index, app.kiosk, false, field_keys(app)) == 1};
}

Reaction colours(App& app, Selection&) {
  configure_colours(app.console, app.store, app.mono, field_keys(app));
  return Reaction{.repaint_status = true, .save = true};
}

Reaction menu_config(App& app, Selection&) {
  // Left with Esc: the store is as it was, and nothing is saved.
  return Reaction{
      .repaint_status = true,
      .save = configure_menu(app.console, app.store, app.config_unlocked, app.data_file.passwords(),
                             hash_password, field_keys(app))};
}

Reaction insert(App& app, Selection& selection) {
  return insert_here(app, selection);
}

Reaction remove(App& app, Selection& selection) {
  return delete_here(app, selection);
}

Reaction edit(App& app, Selection& selection) {
  return edit_here(app, selection);
}

Reaction home(App&, Selection& selection) {
  (selection.item_index >= 0 ? selection.item_index : selection.menu_index) = 0;
  return {};
}

Reaction end(App& app, Selection& selection) {
  const MenuStore& store = app.store;
  const int items = store.menus[selection.menu_index].item_count;
  if (selection.item_index < 0 && store.menu_count > 0) {
    selection.menu_index = static_cast<std::int8_t>(store.menu_count - 1);
  } else if (selection.item_index >= 0 && items > 0) {
    selection.item_index = static_cast<std::int8_t>(items - 1);
  }
  return {};
}

Reaction up(App&, Selection& selection) {
  std::int8_t& index = selection.item_index >= 0 ? selection.item_index : selection.menu_index;
  if (index > 0) --index;
  return {};
}

Reaction down(App& app, Selection& selection) {
  const MenuStore& store = app.store;
  if (selection.item_index < 0) {
    if (selection.menu_index < store.menu_count && selection.menu_index < kMaxMenus - 1) {
      ++selection.menu_index;
    }
  } else if (selection.item_index < store.menus[selection.menu_index].item_count &&
             selection.item_index < kMaxItems - 1) {
    ++selection.item_index;
  }
  return {};
}

Reaction find(App& app, Selection& selection) {
  return open_find(app, selection);
}

Reaction keys_screen(App& app, Selection&) {
  show_keys_screen(app.console, app.store);
  return {};
}

Reaction help(App& app, Selection& selection) {
  return help_command(app, selection);
}

Reaction move_up(App& app, Selection& selection) {
  return move_here(app, selection, -1);
}

Reaction move_down(App& app, Selection& selection) {
  return move_here(app, selection, 1);
}

Reaction redraw(App& app, Selection&) {
  app.console.repaint_all();
  return {};
}

using Handler = Reaction (*)(App&, Selection&);

// What a command of the table changes: nothing; the menus in the data file
// (with the help lines that move along); or a help line, kept in the help
// file, which must be usable as well.
enum class Changes { nothing, menus, help_lines };

// One key of the command table and what the main loop checks before its
// handler runs.
struct CommandRow {
  KeyCode key;
  Command command;
  Handler run;
  // What the command changes. A change that cannot be saved would be lost
  // at the next start, and could be launched until then: such menus are not
  // opened for changes at all, and no password is asked for first.
  Changes changes;
  // The configuration password is asked for, unless it has been given.
  bool gated;
  // Only with keys = extended; without, the key rings the bell as any key
  // outside the table does.
  bool extended;
};

// clang-format off
constexpr CommandRow kCommandTable[] = {
    // key         command                handler       changes              gated  extended
    {key::kEnter,  Command::enter,        enter,        Changes::nothing,    false, false},
    {key::kRight,  Command::enter,        enter,        Changes::nothing,    false, false},
    {key::kEsc,    Command::back,         back,         Changes::nothing,    false, false},
    {'Q',          Command::back,         back,         Changes::nothing,    false, false},
    {'q',          Command::back,         back,         Changes::nothing,    false, false},
    {key::kLeft,   Command::left,         left,         Changes::nothing,    false, false},
    {'S',          Command::screen_saver, screen_saver, Changes::nothing,    false, false},
    {'s',          Command::screen_saver, screen_saver, Changes::nothing,    false, false},
    {'C',          Command::colours,      colours,      Changes::menus,      true,  false},
    {'c',          Command::colours,      colours,      Changes::menus,      true,  false},
    {'M',          Command::menu_config,  menu_config,  Changes::menus,      true,  false},
    {'m',          Command::menu_config,  menu_config,  Changes::menus,      true,  false},
    {'I',          Command::insert,       insert,       Changes::menus,      true,  false},
    {'i',          Command::insert,       insert,       Changes::menus,      true,  false},
    {key::kInsert, Command::insert,       insert,       Changes::menus,      true,  false},
    {'D',          Command::remove,       remove,       Changes::menus,      true,  false},
    {'d',          Command::remove,       remove,       Changes::menus,      true,  false},
    {key::kDelete, Command::remove,       remove,       Changes::menus,      true,  false},
    {'E',          Command::edit,         edit,         Changes::menus,      true,  false},
    {'e',          Command::edit,         edit,         Changes::menus,      true,  false},
    {key::kHome,   Command::home,         home,         Changes::nothing,    false, false},
    {key::kEnd,    Command::end,          end,          Changes::nothing,    false, false},
    {key::kUp,     Command::up,           up,           Changes::nothing,    false, false},
    {key::kDown,   Command::down,         down,         Changes::nothing,    false, false},
    {'/',          Command::find,         find,         Changes::nothing,    false, true},
    {key::kF3,     Command::find,         find,         Changes::nothing,    false, true},
    {key::kF1,     Command::keys_screen,  keys_screen,  Changes::nothing,    false, true},
    {'H',          Command::help,         help,         Changes::help_lines, true,  true},
    {'h',          Command::help,         help,         Changes::help_lines, true,  true},
    {key::kCtrlUp, Command::move_up,      move_up,      Changes::menus,      true,  true},
    {'+',          Command::move_up,      move_up,      Changes::menus,      true,  true},
    {key::kCtrlDown, Command::move_down,  move_down,    Changes::menus,      true,  true},
    {'-',          Command::move_down,    move_down,    Changes::menus,      true,  true},
    {key::kCtrlL,  Command::redraw,       redraw,       Changes::nothing,    false, true},
};
// clang-format on

constexpr int classic_keys() {
  int count = 0;
  for (const CommandRow& row : kCommandTable) count += row.extended ? 0 : 1;
  return count;
}
static_assert(classic_keys() == 24, "24 classic command keys");

const CommandRow* row_for(KeyCode key, bool extended) {
  for (const CommandRow& row : kCommandTable) {
    if (row.key == key && (extended || !row.extended)) return &row;
  }
  return nullptr;
}

}  // namespace

Command command_for(KeyCode key, bool extended) {
  const CommandRow* row = row_for(key, extended);
  return row != nullptr ? row->command : Command::none;
}

Reaction run_command(App& app, Selection& selection, KeyCode key) {
  if (app.find.open) return find_key(app, selection, key);
  const CommandRow* row = row_for(key, app.extended_keys);
  if (row == nullptr) {
    app.console.put_char(kBell);
    return {};
  }
  if (row->changes != Changes::nothing) {
    std::string refusal = cannot_change_message(app);
    if (refusal.empty() && row->changes == Changes::help_lines) {
      refusal = cannot_change_help_message(app);
    }
    if (!refusal.empty()) return Reaction{.message = std::move(refusal), .repaint_status = true};
  }
  if (row->gated && !configuration_gate(app.console, app.store, app.data_file.passwords(),
                                        app.config_unlocked, app.gate_record, field_keys(app))) {
    return {};
  }
  return row->run(app, selection);
}

Reaction run_mouse(App& app, Selection& selection, const MouseEvent& event) {
  if (app.find.open) return find_mouse(app, selection, event);
  switch (event.kind) {
    case MouseEvent::Kind::wheel_up:
      return run_command(app, selection, key::kUp);
    case MouseEvent::Kind::wheel_down:
      return run_command(app, selection, key::kDown);
    case MouseEvent::Kind::click:
    case MouseEvent::Kind::double_click:
      break;
  }
  // The bars are where draw_lists paints them.
  const int slot = event.row - kFirstBarRow;
  if (slot < 0 || slot >= kMaxMenus) return {};
  const bool in_entries = selection.item_index >= 0;
  bool again = false;
  if (event.column >= kMenuBarLeft && event.column <= kMenuBarRight) {
    // Down stops on the empty slot after the last menu.
    if (slot > app.store.menu_count) return {};
    again = !in_entries && selection.menu_index == slot;
    selection.menu_index = static_cast<std::int8_t>(slot);
    selection.item_index = -1;
  } else if (event.column >= kEntryBarLeft && event.column <= kEntryBarRight) {
    // Only a named menu's entries can be entered, as with Enter, and Down
    // stops on the empty slot after the last entry.
    const MenuEntry& menu = app.store.menus[selection.menu_index];
    if (!named(menu.name) || slot > menu.item_count) return {};
    again = in_entries && selection.item_index == slot;
    selection.item_index = static_cast<std::int8_t>(slot);
  } else {
    return {};
  }
  if (again || event.kind == MouseEvent::Kind::double_click) {
    return run_command(app, selection, key::kEnter);
  }
  return {};
}

bool carry_out(App& app, Selection& selection, const Reaction& reaction) {
  if (!reaction.message.empty()) show_message(app, reaction.message);
  if (reaction.repaint_status) show_status(app.console, app.store);
  if (reaction.save) save_change(app, selection);
  return reaction.end;
}

void main_loop(App& app, Selection& selection) {
  Console& con = app.console;
  for (;;) {
    draw_highlight(app, selection);
    if (app.find.open) draw_find_line(app);
    // A key typed ahead is read without a tick of the clock in between.
    place_cursor(app, selection);
    const std::int64_t idle_start = con.now();
    InputEvent input = InputEvent::of_key(0);
    bool idle_ran_out = false;
    // Sleeps between seconds instead of polling: the clock only changes once
    // a second, and the idle test only at whole seconds. A mouse event ends
    // the idle time as a key does. A data file that someone else changed is
    // looked for on the same tick, between commands only: no wakeup of its
    // own, and no dialog or prompt is ever half-way when the menus change:
    // an open find line waits for the file as one does.
    while (!con.input_waiting()) {
      if (!app.find.open && watch_data_file(app, selection)) draw_highlight(app, selection);
      const std::int64_t now = con.now();
      if (!app.notice_standing) show_clock(con, app.store, now, clock_detail(app));
      place_cursor(app, selection);
      // In accessible mode nothing changes on the screen unless the user
      // acts: a screen saver would blank the screen that is being read.
      if (app.store.saver_seconds != 0 && !app.accessible &&
          static_cast<std::int32_t>(now - idle_start) > std::int32_t{app.store.saver_seconds}) {
        input.key = 's';
        idle_ran_out = true;
        break;
      }
      con.wait_key_or_tick();
    }
    // A key pressed as the idle time ran out wins over the screen saver.
    if (con.input_waiting()) {
      input = con.read_input();
      idle_ran_out = false;
    }
    // The screen saver is no letter of the find line, which it closes as
    // Esc does.
    if (idle_ran_out && app.find.open) cancel_find(app, selection);
    // A notice is read by now; the key or click does what it always does.
    if (app.notice_standing) {
      app.notice_standing = false;
      show_status(con, app.store);
    }
    // A paste is text for a field; here it would be command keys.
    if (input.kind == InputEvent::Kind::paste) continue;
    const Reaction reaction = input.kind == InputEvent::Kind::mouse
                                  ? run_mouse(app, selection, input.mouse)
                                  : run_command(app, selection, input.key);
    if (carry_out(app, selection, reaction)) return;
  }
}

}  // namespace vx
