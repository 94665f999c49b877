// List editing commands.
#include "shell/list_editing.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "forms/entry_forms.h"
#include "screen/painter.h"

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
// a gap.
Reaction edit_selected(App& app, const Selection& selection) {
  MenuStore& store = app.store;
  int m = selection.menu_index;
  if (selection.item_index < 0) {
    if (m > store.menu_count) return Reaction{};
    if (m == store.menu_count) ++store.menu_count;
    do {
      edit_menu_name(app.console, store, store.menus[m]);
    } while (!named(store.menus[m].name));
  } else {
    MenuEntry& menu = store.menus[m];
    int k = selection.item_index;
    // Entries belong to a menu: none are made for an unnamed menu slot.
    if (m >= store.menu_count || k > menu.item_count) return Reaction{};
    if (k == menu.item_count) ++menu.item_count;
    do {
      edit_program_entry(app.console, store, store.items[m][k]);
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
  // The slot is open even where no name was edited into it.
  Reaction reaction = edit_selected(app, selection);
  reaction.save = true;
  return reaction;
}

Reaction edit_here(App& app, const Selection& selection) {
  return edit_selected(app, selection);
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
