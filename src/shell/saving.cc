// Saving while the menu runs and at shutdown.
#include "shell/saving.h"

#include <cstdlib>
#include <cstring>

#include "protocol/launch_protocol.h"
#include "screen/painter.h"
#include "shell/clock.h"

namespace vx {

namespace {

constexpr const char* kChangedElsewhere = "The menus were changed in another session; reloaded.";
constexpr const char* kSavingElsewhere =
    "Another session is saving the menus; your change was not saved.";

// Keeps the highlight on a menu and an entry that still exist, or on the
// empty slot right after them.
void keep_in_range(const MenuStore& store, Selection& selection) {
  if (selection.menu_index > store.menu_count) {
    selection.menu_index = static_cast<std::int8_t>(std::min<int>(store.menu_count, kMaxMenus - 1));
    selection.item_index = -1;
  }
  const int items = store.menus[selection.menu_index].item_count;
  if (selection.item_index > items) {
    selection.item_index = static_cast<std::int8_t>(std::min(items, kMaxItems - 1));
  }
}

}  // namespace

std::string data_file_path() {
  const char* path = std::getenv(kDataFileVariable);
  return path != nullptr && path[0] != '\0' ? std::string(path) : std::string(kDataFileName);
}

std::string save_message(const SaveOutcome& outcome, const std::string& name) {
  switch (outcome.result) {
    case SaveResult::written:
    case SaveResult::unchanged:
      return std::string();
    case SaveResult::changed_elsewhere:
      return kChangedElsewhere;
    case SaveResult::busy:
      return kSavingElsewhere;
    case SaveResult::cannot_create:
      return "Error in creating file \"" + name + "\"!";
    case SaveResult::write_failed:
      return "Error in writing file \"" + name + "\"!";
  }
  return std::string();
}

void save_change(App& app, Selection& selection) {
  // The clock goes on while another session's save holds this one up.
  LockWait wait;
  wait.tick = [&app] {
    show_clock(app.console, app.store, app.console.now());
    app.console.refresh();
  };
  const SaveOutcome outcome = app.data_file.save(app.store, wait);
  if (outcome.ok()) return;
  Console& con = app.console;
  const std::string message = save_message(outcome, app.data_file.name());
  show_prompt(con, app.store, static_cast<int>((81 - message.size()) / 2), 21, message.c_str());
  con.read_key();
  // The screen shows what is on disk, not a change that was not saved.
  if (outcome.result == SaveResult::changed_elsewhere || outcome.result == SaveResult::busy) {
    app.store = default_store(app.mono ? kMonoDefaults : kColourDefaults);
    app.data_file.load(app.store);
    keep_in_range(app.store, selection);
    fill_screen(con, app.store);
    draw_frame(con, app.store);
  }
  show_status(con, app.store);
}

bool save_data_file(Console& console, DataFile& file, const MenuStore& store) {
  const SaveOutcome outcome = file.save(store);
  if (outcome.ok()) return true;
  console.put_text(save_message(outcome, file.name()).c_str());
  console.read_key();
  return false;
}

}  // namespace vx
