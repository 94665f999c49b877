// List editing commands.
#include "shell/list_editing.h"

#include <cstring>

#include "config/password_gates.h"
#include "launch/entry_forms.h"
#include "screen/painter.h"

namespace vx {

namespace {

// Shifts slots [from, 15) one up into [from + 1, 16) and blanks slot from.
template <typename T>
void open_slot(T (&slots)[16], int from) {
  for (int i = 15; i > from; --i) std::memcpy(&slots[i], &slots[i - 1], sizeof slots[i]);
  std::memset(&slots[from], 0, sizeof slots[from]);
}

// Shifts slots (at, 16) one down into [at, 15) and blanks slot 15.
template <typename T>
void close_slot(T (&slots)[16], int at) {
  for (int i = at; i < 15; ++i) std::memcpy(&slots[i], &slots[i + 1], sizeof slots[i]);
  std::memset(&slots[15], 0, sizeof slots[15]);
}

// Edits the selected slot until it has a name; the empty slot becomes a new
// record. Slots beyond the empty one are left alone: a name there would leave
// a gap.
void edit_selected(App& app, const Selection& selection) {
  MenuStore& store = app.store;
  int m = selection.menu_index;
  if (selection.item_index < 0) {
    if (m > store.menu_count) return;
    if (m == store.menu_count) ++store.menu_count;
    do {
      edit_menu_name(app, store.menus[m]);
    } while (!named(store.menus[m].name));
  } else {
    MenuEntry& menu = store.menus[m];
    int k = selection.item_index;
    // Entries belong to a menu: none are made for an unnamed menu slot.
    if (m >= store.menu_count || k > menu.item_count) return;
    if (k == menu.item_count) ++menu.item_count;
    do {
      edit_program_entry(app, store.items[m][k]);
    } while (!named(store.items[m][k].name));
  }
  show_status(app.console, store);
}

}  // namespace

void delete_command(App& app, const Selection& selection) {
  if (!configuration_gate(app)) return;
  MenuStore& store = app.store;
  Console& con = app.console;
  clear_status_area(con, store);
  con.set_text_attribute(attribute_of(store.text_colour));
  con.move_cursor(20, 22);
  con.put_text("Are you sure you want to delete? (Y/N)");
  KeyCode answer = con.read_key();
  show_status(con, store);
  if (answer != 'Y' && answer != 'y') return;
  int m = selection.menu_index;
  if (selection.item_index < 0) {
    if (m >= store.menu_count) return;
    close_slot(store.menus, m);
    close_slot(store.items, m);
    --store.menu_count;
  } else {
    MenuEntry& menu = store.menus[m];
    if (m >= store.menu_count || selection.item_index >= menu.item_count) return;
    close_slot(store.items[m], selection.item_index);
    --menu.item_count;
  }
}

void insert_command(App& app, const Selection& selection) {
  if (!configuration_gate(app)) return;
  MenuStore& store = app.store;
  int m = selection.menu_index;
  if (selection.item_index < 0) {
    if (named(store.menus[15].name) || store.menu_count >= kMaxMenus || m > store.menu_count)
      return;
    open_slot(store.menus, m);
    open_slot(store.items, m);
    ++store.menu_count;
  } else {
    MenuEntry& menu = store.menus[m];
    int k = selection.item_index;
    if (named(store.items[m][15].name) || menu.item_count >= kMaxItems || m >= store.menu_count ||
        k > menu.item_count) {
      return;
    }
    open_slot(store.items[m], k);
    ++menu.item_count;
  }
  edit_selected(app, selection);
}

void edit_command(App& app, const Selection& selection) {
  if (!configuration_gate(app)) return;
  edit_selected(app, selection);
}

}  // namespace vx
