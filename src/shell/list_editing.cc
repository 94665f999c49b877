// List editing commands.
#include "shell/list_editing.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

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

// The same for the help lines beside the records, which move with them.
template <typename T, std::size_t N>
void open_slot(std::array<T, N>& slots, int from) {
  std::move_backward(slots.begin() + from, slots.end() - 1, slots.end());
  slots[from] = T{};
}

template <typename T, std::size_t N>
void close_slot(std::array<T, N>& slots, int at) {
  std::move(slots.begin() + at + 1, slots.end(), slots.begin() + at);
  slots[N - 1] = T{};
}

// Takes slot `from` out and puts it back at `to`, the slots between moving
// one towards `from`. One swap at a time: a row of entries is an array,
// which swaps but does not move.
template <typename Slots>
void move_slot(Slots& slots, int from, int to) {
  for (int i = from; i < to; ++i) std::swap(slots[i], slots[i + 1]);
  for (int i = from; i > to; --i) std::swap(slots[i], slots[i - 1]);
}

// Edits the selected slot until it has a name; the empty slot becomes a new
// record. Slots beyond the empty one are left alone: a name there would leave
// a gap. `opened`: Insert opened the slot for this edit. Esc (extended keys)
// puts the record back as it was before the first form, and takes out a
// record that the slot became or Insert opened, with its help line, so that
// the store is as before the command.
Reaction edit_selected(App& app, const Selection& selection, bool opened) {
  MenuStore& store = app.store;
  HelpLines& help = app.data_file.help();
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
          close_slot(help.menus, m);
          close_slot(help.entries, m);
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
          close_slot(help.entries[m], k);
          --menu.item_count;
        }
        return left;
      }
    } while (!named(store.items[m][k].name));
  }
  return Reaction{.repaint_status = true, .save = true};
}

}  // namespace

Reaction delete_here(App& app, const Selection& selection) {
  MenuStore& store = app.store;
  Console& con = app.console;
  show_prompt(con, store, 20, 22, "Are you sure you want to delete? (Y/N)");
  KeyCode answer = con.read_key();
  const Reaction unchanged{.repaint_status = true};
  if (answer != 'Y' && answer != 'y') return unchanged;
  int m = selection.menu_index;
  if (selection.item_index < 0) {
    if (m >= store.menu_count) return unchanged;
    close_slot(store.menus, m);
    close_slot(store.items, m);
    close_slot(app.data_file.help().menus, m);
    close_slot(app.data_file.help().entries, m);
    --store.menu_count;
  } else {
    MenuEntry& menu = store.menus[m];
    if (m >= store.menu_count || selection.item_index >= menu.item_count) return unchanged;
    close_slot(store.items[m], selection.item_index);
    close_slot(app.data_file.help().entries[m], selection.item_index);
    --menu.item_count;
  }
  return Reaction{.repaint_status = true, .save = true};
}

Reaction insert_here(App& app, const Selection& selection) {
  MenuStore& store = app.store;
  int m = selection.menu_index;
  if (selection.item_index < 0) {
    if (named(store.menus[kMaxMenus - 1].name) || store.menu_count >= kMaxMenus ||
        m > store.menu_count)
      return Reaction{};
    open_slot(store.menus, m);
    open_slot(store.items, m);
    open_slot(app.data_file.help().menus, m);
    open_slot(app.data_file.help().entries, m);
    ++store.menu_count;
  } else {
    MenuEntry& menu = store.menus[m];
    int k = selection.item_index;
    if (named(store.items[m][kMaxItems - 1].name) || menu.item_count >= kMaxItems ||
        m >= store.menu_count || k > menu.item_count) {
      return Reaction{};
    }
    open_slot(store.items[m], k);
    open_slot(app.data_file.help().entries[m], k);
    ++menu.item_count;
  }
  return edit_selected(app, selection, true);
}

Reaction edit_here(App& app, const Selection& selection) {
  return edit_selected(app, selection, false);
}

Reaction move_here(App& app, Selection& selection, int by) {
  const MenuStore& store = app.store;
  const int m = selection.menu_index;
  if (selection.item_index < 0) {
    const int to = m + by;
    if (m >= store.menu_count || to < 0 || to >= store.menu_count) return Reaction{};
    move_menu(app, m, to);
    selection.menu_index = static_cast<std::int8_t>(to);
  } else {
    const int k = selection.item_index;
    const int to = k + by;
    const int count = store.menus[m].item_count;
    if (m >= store.menu_count || k >= count || to < 0 || to >= count) return Reaction{};
    move_entry(app, m, k, to);
    selection.item_index = static_cast<std::int8_t>(to);
  }
  return Reaction{.save = true};
}

void move_menu(App& app, int from, int to) {
  move_slot(app.store.menus, from, to);
  move_slot(app.store.items, from, to);
  move_slot(app.data_file.help().menus, from, to);
  move_slot(app.data_file.help().entries, from, to);
}

void move_entry(App& app, int menu, int from, int to) {
  move_slot(app.store.items[menu], from, to);
  move_slot(app.data_file.help().entries[menu], from, to);
}

}  // namespace vx
