// Initial values of the store.
#include "types/records.h"

#include <cstring>

namespace vx {

void set_colours(MenuStore& store, const Colours& colours) {
  store.text_colour = colours.text;
  store.frame_colour = colours.frame;
  store.item_colour = colours.item;
  store.highlight_colour = colours.highlight;
}

namespace {

ProgramEntry builtin_entry(const char* name, const char* returns, const char* pause) {
  ProgramEntry entry;
  // Clears directory and arguments too, which nothing below sets, so the entry has no directory
  // and its arguments flag does not read as yes.
  std::memset(&entry, 0, sizeof entry);
  set_text(entry.name, name);
  set_text(entry.drive, "c");
  set_text(entry.execute, "cls");
  set_text(entry.protected_, "n");
  set_text(entry.return_to_menu, returns);
  set_text(entry.pause, pause);
  return entry;
}

}  // namespace

MenuStore default_store(const Colours& colours) {
  MenuStore store;
  // Everything not set below stays zero: no menus, empty passwords, saver_seconds 0 and flags that
  // do not read as yes.
  std::memset(&store, 0, sizeof store);
  set_text(store.title, "M A I N   M E N U");
  set_colours(store, colours);
  store.exit_entry = builtin_entry("Exit to Dos", "n", "n");
  store.saver_entry = builtin_entry("Screen Saver", "y", "y");
  return store;
}

void add_sample_menu(MenuStore& store, const char* name, std::span<const SampleEntry> entries,
                     char drive) {
  // A full store is left unchanged, and the caller gets no sign of it.
  if (store.menu_count >= kMaxMenus) return;
  // The old count is the new menu's slot, for its name and its row of items alike.
  const int menu = store.menu_count++;
  set_text(store.menus[menu].name, name);
  const char drive_text[] = {drive, '\0'};
  int count = 0;
  for (const SampleEntry& sample : entries) {
    // Tested before the slot is taken, so the index stays at most 15 and the count at most 16,
    // which fits item_count's byte.
    if (count == kMaxItems) break;
    ProgramEntry& entry = store.items[menu][count++];
    std::memset(&entry, 0, sizeof entry);
    set_text(entry.name, sample.name);
    set_text(entry.drive, drive_text);
    set_text(entry.execute, sample.execute);
    set_text(entry.protected_, "n");
    set_text(entry.return_to_menu, "y");
    set_text(entry.pause, sample.pause ? "y" : "n");
    set_text(entry.arguments, sample.arguments ? "y" : "n");
  }
  store.menus[menu].item_count = static_cast<std::uint8_t>(count);
}

}  // namespace vx
