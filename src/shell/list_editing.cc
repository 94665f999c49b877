// List editing commands.
#include "shell/list_editing.h"

#include <cstring>
#include <utility>

#include "config/password_gates.h"
#include "forms/entry_forms.h"
#include "screen/painter.h"
#include "types/keys.h"

namespace vx {

namespace {

// Shifts the slots from `from` on one up, dropping the last, and blanks slot from.
template <typename T, std::size_t N>
void open_slot(T (&slots)[N], int from) {
  for (int i = N - 1; i > from; --i) std::memcpy(&slots[i], &slots[i - 1], sizeof slots[i]);
  std::memset(&slots[from], 0, sizeof slots[from]);
}

// Shifts the slots after `at` one down over it and blanks the last slot.
template <typename T, std::size_t N>
void close_slot(T (&slots)[N], int at) {
  for (int i = at; i < static_cast<int>(N) - 1; ++i)
    std::memcpy(&slots[i], &slots[i + 1], sizeof slots[i]);
  std::memset(&slots[N - 1], 0, sizeof slots[N - 1]);
}

// Edits the selected slot until it has a name; the empty slot becomes a new
// record. Slots beyond the empty one are left alone: a name there would leave
// a gap. `opened`: Insert opened the slot for this edit. Esc (extended keys)
// puts the record back as it was before the first form, and takes out a
// record that the slot became or Insert opened, so that the store is as
// before the command.
Reaction edit_selected(App& app, const Selection& selection, bool opened) {
  MenuStore& store = app.store;
  const FieldKeys keys = field_keys(app);
  const Reaction left{.repaint_status = true};
  int m = selection.menu_index;
  if (selection.item_index < 0) {
    if (m > store.menu_count) return Reaction{};
    const bool made = opened || m == store.menu_count;
    if (m == store.menu_count) ++store.menu_count;
    const MenuEntry before = store.menus[m];
    do {
      if (edit_menu_name(app.console, store, store.menus[m], keys) == key::kEsc) {
        store.menus[m] = before;
        if (made) {
          close_slot(store.menus, m);
          close_slot(store.items, m);
          --store.menu_count;
        }
        return left;
      }
    } while (!named(store.menus[m].name));
  } else {
    MenuEntry& menu = store.menus[m];
    int k = selection.item_index;
    // Entries belong to a menu: none are made for an unnamed menu slot.
    if (m >= store.menu_count || k > menu.item_count) return Reaction{};
    const bool made = opened || k == menu.item_count;
    if (k == menu.item_count) ++menu.item_count;
    const ProgramEntry before = store.items[m][k];
    do {
      if (edit_program_entry(app.console, store, store.items[m][k], keys) == key::kEsc) {
        store.items[m][k] = before;
        if (made) {
          close_slot(store.items[m], k);
          --menu.item_count;
        }
        return left;
      }
    } while (!named(store.items[m][k].name));
  }
  return Reaction{.repaint_status = true, .save = true};
}

}  // namespace

Reaction delete_command(App& app, const Selection& selection) {
  MenuStore& store = app.store;
  Console& con = app.console;
  if (!configuration_gate(con, store, app.data_file.passwords(), app.config_unlocked,
                          app.gate_record, field_keys(app))) {
    return Reaction{};
  }
  show_prompt(con, store, 20, 22, "Are you sure you want to delete? (Y/N)");
  KeyCode answer = con.read_key();
  const Reaction unchanged{.repaint_status = true};
  if (answer != 'Y' && answer != 'y') return unchanged;
  int m = selection.menu_index;
  if (selection.item_index < 0) {
    if (m >= store.menu_count) return unchanged;
    close_slot(store.menus, m);
    close_slot(store.items, m);
    --store.menu_count;
  } else {
    MenuEntry& menu = store.menus[m];
    if (m >= store.menu_count || selection.item_index >= menu.item_count) return unchanged;
    close_slot(store.items[m], selection.item_index);
    --menu.item_count;
  }
  return Reaction{.repaint_status = true, .save = true};
}

Reaction insert_command(App& app, const Selection& selection) {
  if (!configuration_gate(app.console, app.store, app.data_file.passwords(), app.config_unlocked,
                          app.gate_record, field_keys(app)))
    return Reaction{};
  MenuStore& store = app.store;
  int m = selection.menu_index;
  if (selection.item_index < 0) {
    if (named(store.menus[kMaxMenus - 1].name) || store.menu_count >= kMaxMenus ||
        m > store.menu_count)
      return Reaction{};
    open_slot(store.menus, m);
    open_slot(store.items, m);
    ++store.menu_count;
  } else {
    MenuEntry& menu = store.menus[m];
    int k = selection.item_index;
    if (named(store.items[m][kMaxItems - 1].name) || menu.item_count >= kMaxItems ||
        m >= store.menu_count || k > menu.item_count) {
      return Reaction{};
    }
    open_slot(store.items[m], k);
    ++menu.item_count;
  }
  return edit_selected(app, selection, true);
}

Reaction edit_command(App& app, const Selection& selection) {
  if (!configuration_gate(app.console, app.store, app.data_file.passwords(), app.config_unlocked,
                          app.gate_record, field_keys(app)))
    return Reaction{};
  return edit_selected(app, selection, false);
}

Reaction move_command(App& app, Selection& selection, int by) {
  if (!configuration_gate(app.console, app.store, app.data_file.passwords(), app.config_unlocked,
                          app.gate_record, field_keys(app)))
    return Reaction{};
  MenuStore& store = app.store;
  const int m = selection.menu_index;
  if (selection.item_index < 0) {
    const int to = m + by;
    if (m >= store.menu_count || to < 0 || to >= store.menu_count) return Reaction{};
    std::swap(store.menus[m], store.menus[to]);
    std::swap(store.items[m], store.items[to]);
    selection.menu_index = static_cast<std::int8_t>(to);
  } else {
    const int k = selection.item_index;
    const int to = k + by;
    const int count = store.menus[m].item_count;
    if (m >= store.menu_count || k >= count || to < 0 || to >= count) return Reaction{};
    std::swap(store.items[m][k], store.items[m][to]);
    selection.item_index = static_cast<std::int8_t>(to);
  }
  return Reaction{.save = true};
}

}  // namespace vx
