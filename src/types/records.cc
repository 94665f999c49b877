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
  std::memset(&store, 0, sizeof store);
  set_text(store.title, "M A I N   M E N U");
  set_colours(store, colours);
  store.exit_entry = builtin_entry("Exit to Dos", "n", "n");
  store.saver_entry = builtin_entry("Screen Saver", "y", "y");
  return store;
}

}  // namespace vx
