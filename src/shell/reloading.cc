// Reading the data file again while the menu runs.
#include "shell/reloading.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "screen/painter.h"
#include "shell/saving.h"

namespace vx {

namespace {

// The slot of a list that the highlight on slot `at` moves to when the
// list's names `before` become `after` (`slots` in all): the slot of the
// same name (the same slot when the name stands there too), the empty slot
// after the last from the one before, else the same slot within the list,
// `gone` then set.
template <typename Before, typename After>
int kept_slot(int at, int count_before, int count_after, int slots, Before name_before,
              After name_after, bool& gone) {
  gone = false;
  if (at >= count_before) return std::min(count_after, slots - 1);
  const char* name = name_before(at);
  if (named(name)) {
    if (at < count_after && std::strcmp(name_after(at), name) == 0) return at;
    for (int i = 0; i < count_after; ++i) {
      if (std::strcmp(name_after(i), name) == 0) return i;
    }
  }
  gone = true;
  return std::clamp(at, 0, std::max(count_after - 1, 0));
}

}  // namespace

Selection kept_selection(const MenuStore& before, const MenuStore& after, Selection selection) {
  const int menu_before = selection.menu_index;
  bool menu_gone = false;
  const int menu = kept_slot(
      menu_before, before.menu_count, after.menu_count, kMaxMenus,
      [&before](int i) { return before.menus[i].name; },
      [&after](int i) { return after.menus[i].name; }, menu_gone);
  Selection kept{static_cast<std::int8_t>(menu), -1};
  // The entries of a menu that is gone are no other menu's.
  if (selection.item_index < 0 || menu_gone) return kept;
  bool entry_gone = false;
  kept.item_index = static_cast<std::int8_t>(kept_slot(
      selection.item_index, before.menus[menu_before].item_count, after.menus[menu].item_count,
      kMaxItems, [&before, menu_before](int i) { return before.items[menu_before][i].name; },
      [&after, menu](int i) { return after.items[menu][i].name; }, entry_gone));
  return kept;
}

void show_notice(App& app, const std::string& message) {
  clear_status_area(app.console, app.store);
  write_centred(app.console, app.store, 21, message);
  app.notice_standing = true;
}

bool watch_data_file(App& app, Selection& selection) {
  const DataFile::Stamp now = app.data_file.current_stamp();
  if (now == app.data_file.stamp() || now == app.refused_stamp) return false;
  // Never read over a change that is not in the file: its save compares
  // the file with what this session read, finds it changed, says so and
  // then shows the file.
  if (app.data_file.unsaved(app.store)) return false;
  DataFile fresh(app.data_file.path());
  MenuStore store = default_store(app.mono ? kMonoDefaults : kColourDefaults);
  const LoadOutcome loaded = fresh.load(store);
  Console& con = app.console;
  if (const std::string refusal = reload_message(loaded, fresh); !refusal.empty()) {
    // The stat from before the read: a file changed during it is tried once
    // more, and this version never again, so it is told of once.
    app.refused_stamp = now;
    show_notice(app, refusal);
    return false;
  }
  selection = kept_selection(app.store, store, selection);
  app.store = store;
  app.data_file = std::move(fresh);
  // An import may have given the folder another code page.
  con.set_code_page(app.data_file.code_page());
  // The configuration password that was given may not be the file's now.
  app.config_unlocked = false;
  app.notice_standing = false;
  fill_screen(con, app.store);
  draw_frame(con, app.store);
  show_status(con, app.store);
  // What start-up tells of the hash file, told here too.
  if (const std::string message = load_message(loaded, app.data_file); !message.empty()) {
    show_notice(app, message);
  }
  return true;
}

}  // namespace vx
