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
#include "shell/list_editing.h"
#include "shell/reloading.h"
#include "shell/saving.h"
#include "types/keys.h"

namespace vx {

namespace {

struct KeyBinding {
  KeyCode key;
  Command command;
};

constexpr KeyBinding kCommandTable[] = {
    {key::kEnter, Command::enter}, {key::kRight, Command::enter}, {key::kEsc, Command::back},
    {'Q', Command::back},          {'q', Command::back},          {key::kLeft, Command::left},
    {'S', Command::screen_saver},  {'s', Command::screen_saver},  {'C', Command::colours},
    {'c', Command::colours},       {'M', Command::menu_config},   {'m', Command::menu_config},
    {'I', Command::insert},        {'i', Command::insert},        {key::kInsert, Command::insert},
    {'D', Command::remove},        {'d', Command::remove},        {key::kDelete, Command::remove},
    {'E', Command::edit},          {'e', Command::edit},          {key::kHome, Command::home},
    {key::kEnd, Command::end},     {key::kUp, Command::up},       {key::kDown, Command::down},
};
static_assert(std::size(kCommandTable) == 24, "24 command keys");

// Keys that are commands only with the extended keys; with the classic ones
// they ring the bell as any other key.
constexpr KeyBinding kExtendedCommandTable[] = {
    {key::kCtrlUp, Command::move_up},     {'+', Command::move_up},
    {key::kCtrlDown, Command::move_down}, {'-', Command::move_down},
    {key::kCtrlL, Command::redraw},
};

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

Reaction launch_screen_saver(App& app, const Selection& selection) {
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

// The extended keys mark protected entries.
ProtectedMark protected_mark(const App& app) {
  return app.extended_keys ? ProtectedMark::shown : ProtectedMark::hidden;
}

}  // namespace

Command command_for(KeyCode key, bool extended) {
  for (const KeyBinding& binding : kCommandTable) {
    if (binding.key == key) return binding.command;
  }
  if (extended) {
    for (const KeyBinding& binding : kExtendedCommandTable) {
      if (binding.key == key) return binding.command;
    }
  }
  return Command::none;
}

Reaction run_command(App& app, Selection& selection, KeyCode key) {
  MenuStore& store = app.store;
  // Positions come from the command line unchecked against the counts, but
  // always within 0-15 and -1-15.
  MenuEntry& menu = store.menus[selection.menu_index];
  bool in_entries = selection.item_index >= 0;
  const Command command = command_for(key, app.extended_keys);
  // A change that cannot be saved would be lost at the next start, and
  // could be launched until then: such menus are not opened for changes at
  // all, and no password is asked for first.
  switch (command) {
    case Command::colours:
    case Command::menu_config:
    case Command::insert:
    case Command::remove:
    case Command::edit:
    case Command::move_up:
    case Command::move_down:
      if (std::string refusal = cannot_change_message(app); !refusal.empty()) {
        return Reaction{.message = std::move(refusal), .repaint_status = true};
      }
      break;
    default:
      break;
  }
  switch (command) {
    case Command::enter:
      if (!in_entries) {
        if (named(menu.name)) selection.item_index = 0;
        return {};
      }
      if (!named(store.items[selection.menu_index][selection.item_index].name)) return {};
      return launch(app, store.items[selection.menu_index][selection.item_index],
                    selection.menu_index, selection.item_index);
    case Command::back:
      if (in_entries) {
        selection.item_index = -1;
        return {};
      }
      return quit(app);
    case Command::left:
      selection.item_index = -1;
      return {};
    case Command::screen_saver:
      return launch_screen_saver(app, selection);
    case Command::colours:
    case Command::menu_config:
      if (!configuration_gate(app.console, store, app.data_file.passwords(), app.config_unlocked,
                              app.gate_record, field_keys(app))) {
        return {};
      }
      if (command == Command::colours) {
        configure_colours(app.console, store, app.mono, field_keys(app));
        return Reaction{.repaint_status = true, .save = true};
      }
      // Left with Esc: the store is as it was, and nothing is saved.
      return Reaction{
          .repaint_status = true,
          .save = configure_menu(app.console, store, app.config_unlocked, app.data_file.passwords(),
                                 hash_password, field_keys(app))};
    case Command::insert:
      return insert_command(app, selection);
    case Command::remove:
      return delete_command(app, selection);
    case Command::edit:
      return edit_command(app, selection);
    case Command::move_up:
      return move_command(app, selection, -1);
    case Command::move_down:
      return move_command(app, selection, 1);
    case Command::redraw:
      app.console.repaint_all();
      return {};
    case Command::home:
      (in_entries ? selection.item_index : selection.menu_index) = 0;
      return {};
    case Command::end:
      if (!in_entries && store.menu_count > 0) {
        selection.menu_index = static_cast<std::int8_t>(store.menu_count - 1);
      } else if (in_entries && menu.item_count > 0) {
        selection.item_index = static_cast<std::int8_t>(menu.item_count - 1);
      }
      return {};
    case Command::up: {
      std::int8_t& index = in_entries ? selection.item_index : selection.menu_index;
      if (index > 0) --index;
      return {};
    }
    case Command::down:
      if (!in_entries && selection.menu_index < store.menu_count &&
          selection.menu_index < kMaxMenus - 1) {
        ++selection.menu_index;
      } else if (in_entries && selection.item_index < menu.item_count &&
                 selection.item_index < kMaxItems - 1) {
        ++selection.item_index;
      }
      return {};
    case Command::none:
      app.console.put_char(kBell);
      return {};
  }
  return {};
}

Reaction run_mouse(App& app, Selection& selection, const MouseEvent& event) {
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
    draw_lists(con, app.store, selection.menu_index, selection.item_index, protected_mark(app));
    const std::int64_t idle_start = con.now();
    InputEvent input = InputEvent::of_key(0);
    // Sleeps between seconds instead of polling: the clock only changes once
    // a second, and the idle test only at whole seconds. A mouse event ends
    // the idle time as a key does. A data file that someone else changed is
    // looked for on the same tick, between commands only: no wakeup of its
    // own, and no dialog or prompt is ever half-way when the menus change.
    while (!con.input_waiting()) {
      if (watch_data_file(app, selection)) {
        draw_lists(con, app.store, selection.menu_index, selection.item_index, protected_mark(app));
      }
      const std::int64_t now = con.now();
      if (!app.notice_standing) show_clock(con, app.store, now);
      if (app.store.saver_seconds != 0 &&
          static_cast<std::int32_t>(now - idle_start) > std::int32_t{app.store.saver_seconds}) {
        input.key = 's';
        break;
      }
      con.wait_key_or_tick();
    }
    // A key pressed as the idle time ran out wins over the screen saver.
    if (con.input_waiting()) input = con.read_input();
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
