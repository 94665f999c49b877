// The entry forms.
#include "forms/entry_forms.h"

#include <iterator>

#include "screen/line_editor.h"
#include "screen/painter.h"
#include "types/keys.h"

namespace vx {

namespace {

struct FormField {
  const char* label;
  int label_x, y;  // label position; the value follows it
  int value_x;
  char* (*field)(ProgramEntry&);
  int size;  // given to the line editor: at most size - 1 characters
  // The name alone is read by people only; the rest reaches the shell.
  bool name = false;
};

// The directory label ends with the root's backslash: the field holds the
// path below it.
const FormField kEntryForm[] = {
    {"Program Name: ", 3, 21, 17, [](ProgramEntry& e) { return e.name; }, 30, true},
    {"Drive: ", 3, 22, 10, [](ProgramEntry& e) { return e.drive; }, 2},
    {"Directory: \\", 3, 23, 15, [](ProgramEntry& e) { return e.directory; }, 31},
    {"Execute: ", 3, 24, 12, [](ProgramEntry& e) { return e.execute; }, 31},
    {"Protected? ", 51, 21, 62, [](ProgramEntry& e) { return e.protected_; }, 2},
    {"Return to Menu? ", 51, 22, 67, [](ProgramEntry& e) { return e.return_to_menu; }, 2},
    {"Pause? ", 51, 23, 58, [](ProgramEntry& e) { return e.pause; }, 2},
    {"Arguments? ", 51, 24, 62, [](ProgramEntry& e) { return e.arguments; }, 2},
};
constexpr int kFieldCount = static_cast<int>(std::size(kEntryForm));

}  // namespace

KeyCode edit_menu_name(Console& console, const MenuStore& store, MenuEntry& menu, FieldKeys keys) {
  const MenuEntry before = menu;
  show_prompt(console, store, 3, 21, "Menu Name: ");
  const KeyCode k =
      edit_name(console, attribute_of(store.text_colour), menu.name, sizeof menu.name, keys);
  if (k == key::kEsc) menu = before;
  return k;
}

KeyCode edit_program_entry(Console& console, const MenuStore& store, ProgramEntry& entry,
                           FieldKeys keys) {
  const ProgramEntry before = entry;
  clear_status_area(console, store);
  for (const FormField& f : kEntryForm) {
    write_status(console, store, f.label_x, f.y, f.label);
    console.put_text(f.field(entry));
  }
  int field = 0;
  for (;;) {
    const FormField& f = kEntryForm[field];
    console.move_cursor(f.value_x, f.y);
    KeyCode k = (f.name ? edit_name : edit_line)(console, attribute_of(store.text_colour),
                                                 f.field(entry), f.size, keys);
    if (k == key::kEsc) {
      entry = before;
      return k;
    }
    if (k == key::kEnter && field == kFieldCount - 1) return k;
    if (k == key::kEnter || k == key::kRight || k == key::kDown) {
      field = (field + 1) % kFieldCount;
    } else {
      field = (field + kFieldCount - 1) % kFieldCount;
    }
  }
}

}  // namespace vx
