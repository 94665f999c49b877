// Saving while the menu runs and at shutdown.
#include "shell/saving.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "protocol/launch_protocol.h"
#include "screen/painter.h"
#include "shell/clock.h"
#include "store/password_file.h"

namespace vx {

namespace {

constexpr const char* kChangedElsewhere = "The menus were changed in another session; reloaded.";
constexpr const char* kSavingElsewhere =
    "Another session is saving the menus; your change was not saved.";
constexpr const char* kCannotChange = "The menus cannot be changed here: ";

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

// Why a data file cannot be read, as the rest of "Cannot read FILE: ...".
std::string unreadable_reason(int error) {
  switch (error) {
    case EISDIR:
      return "it is a folder";
    case ENODEV:
      return "it is not a regular file";
    case ENOENT:
      return "it is a link to a missing file";
    default:
      return std::strerror(error);
  }
}

}  // namespace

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

std::string change_refusal(const App& app) {
  switch (app.data_file.change_refusal()) {
    case ChangeRefusal::none:
      break;
    case ChangeRefusal::read_only:
      return "the file is read-only.";
    case ChangeRefusal::folder_not_writable:
      return "the folder is not writable.";
    case ChangeRefusal::unreadable:
      return "the file cannot be read.";
    case ChangeRefusal::passwords_unreadable:
      return std::string("the file ") + kHashFileName + " cannot be read.";
    case ChangeRefusal::untrusted:
      return "someone else could change its files.";
  }
  if (app.kiosk && !password_set(app.store, app.data_file.passwords(), PasswordKind::config)) {
    return "no configuration password is set.";
  }
  return std::string();
}

std::string cannot_change_message(const App& app) {
  const std::string refusal = change_refusal(app);
  return refusal.empty() ? refusal : kCannotChange + refusal;
}

std::string cannot_change_help_message(const App& app) {
  const std::string file = std::string("the file ") + kHelpFileName;
  std::string refusal;
  if (!app.data_file.help_fault().empty()) {
    refusal = file + " " + app.data_file.help_fault() + ".";
  } else {
    switch (app.data_file.help_change_refusal()) {
      case ChangeRefusal::none:
        return std::string();
      case ChangeRefusal::read_only:
        refusal = file + " is read-only.";
        break;
      case ChangeRefusal::folder_not_writable:
        refusal = "the folder is not writable.";
        break;
      default:
        refusal = file + " is not a regular file.";
        break;
    }
  }
  return "The help lines cannot be changed here: " + refusal;
}

void show_message(App& app, const std::string& message) {
  clear_status_area(app.console, app.store);
  write_centred(app.console, app.store, 21, message);
  app.console.read_key();
}

namespace {

// What start-up tells of the data file and the hash file.
std::string data_load_message(const LoadOutcome& outcome, const DataFile& file) {
  if (outcome.result == LoadResult::unreadable) {
    return "Cannot read " + file.name() + ": " + unreadable_reason(outcome.error) +
           "; built-in settings.";
  }
  if (outcome.result == LoadResult::untrusted) {
    return "Refusing " + file.name() + ": " + outcome.reason + "; built-in settings.";
  }
  const Passwords& passwords = file.passwords();
  if (passwords.state == HashState::broken) {
    return std::string("The file ") + kHashFileName + " " + passwords.reason + ".";
  }
  // Until it carries the mark, a lost hash file would open every gate.
  if (file.lacks_hashed_mark()) {
    return file.name() + " lacks the mark of hashed passwords; the next save adds it.";
  }
  return std::string();
}

}  // namespace

std::string load_message(const LoadOutcome& outcome, const DataFile& file) {
  std::string message = data_load_message(outcome, file);
  // The menus work without their help lines: said after the rest.
  if (!file.help_fault().empty()) {
    if (!message.empty()) message += " ";
    message +=
        std::string("The file ") + kHelpFileName + " " + file.help_fault() + "; no help lines.";
  }
  return message;
}

std::string reload_message(const LoadOutcome& outcome, const DataFile& file) {
  constexpr const char* kKept = "; the menus stay as they were.";
  switch (outcome.result) {
    case LoadResult::loaded:
      if (!outcome.cut_short) return std::string();
      return "The changed " + file.name() + " is cut short" + kKept;
    case LoadResult::missing:
      return file.name() + " is gone" + kKept;
    case LoadResult::unreadable:
      return "Cannot read the changed " + file.name() + ": " + unreadable_reason(outcome.error) +
             kKept;
    case LoadResult::untrusted:
      return "Refusing the changed " + file.name() + ": " + outcome.reason + kKept;
  }
  return std::string();
}

void save_change(App& app, Selection& selection) {
  // The clock goes on while another session's save holds this one up.
  LockWait wait = app.save_wait;
  wait.tick = [&app, &selection] {
    show_clock(app.console, app.store, app.console.now(), clock_detail(app));
    // In accessible mode the cursor waits on the highlight, as in the main
    // loop's waits.
    if (app.accessible) {
      put_cursor_on_highlight(app.console, selection.menu_index, selection.item_index);
    }
    app.console.refresh();
  };
  const SaveOutcome outcome = app.data_file.save(app.store, wait);
  if (outcome.ok()) return;
  Console& con = app.console;
  show_message(app, save_message(outcome, app.data_file.name()));
  // What could not be saved is gone at the next start anyway: the menu
  // shows the file as it is, so nothing unsaved can be launched.
  app.store = default_store(app.mono ? kMonoDefaults : kColourDefaults);
  app.data_file.load(app.store);
  con.set_code_page(app.data_file.code_page());
  keep_in_range(app.store, selection);
  fill_screen(con, app.store);
  draw_frame(con, app.store);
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
