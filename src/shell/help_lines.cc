// Help lines in the menu.
#include "shell/help_lines.h"

#include <algorithm>
#include <cstring>

#include "screen/line_editor.h"
#include "screen/painter.h"
#include "types/keys.h"

namespace vx {

namespace {

// The help line of the highlighted item in `help` (const or not), or
// nullptr on an empty slot.
template <typename Help>
auto slot_of(Help& help, const MenuStore& store, const Selection& selection)
    -> decltype(&help.menus[0]) {
  const int m = selection.menu_index, k = selection.item_index;
  if (m < 0 || m >= store.menu_count || m >= kMaxMenus) return nullptr;
  if (k < 0) return &help.menus[m];
  if (k >= store.menus[m].item_count || k >= kMaxItems) return nullptr;
  return &help.entries[m][k];
}

}  // namespace

const std::string* highlighted_help(const App& app, const Selection& selection) {
  return slot_of(app.data_file.help(), app.store, selection);
}

void draw_help_line(App& app, const Selection& selection) {
  // A notice stands where the banner is until it is read.
  if (app.notice_standing) return;
  const std::string* help = highlighted_help(app, selection);
  const bool shown = help != nullptr && !help->empty();
  if (!shown && !app.help_shown) return;
  show_banner_row(app.console, app.store, shown ? *help : std::string());
  app.help_shown = shown;
}

Reaction help_command(App& app, const Selection& selection) {
  Console& con = app.console;
  std::string* help = slot_of(app.data_file.help(), app.store, selection);
  // The empty slot after the last has no help line, as it has no name.
  if (help == nullptr) return Reaction{.repaint_status = true};
  char line[kLongestHelp + 1] = {};
  std::memcpy(line, help->data(), std::min(help->size(), kLongestHelp));
  show_prompt(con, app.store, 3, 21, "Help Line (Enter ends it; empty for none):");
  // On the banner's row, where it shows, from the frame on.
  con.move_cursor(2, 23);
  const KeyCode ended =
      edit_name(con, attribute_of(app.store.text_colour), line, sizeof line, field_keys(app));
  // The banner's row is drawn anew for the highlight after the status area.
  app.help_shown = true;
  // Esc leaves the help line as it was, and nothing to save.
  if (ended == key::kEsc) return Reaction{.repaint_status = true};
  *help = line;
  return Reaction{.repaint_status = true, .save = true};
}

}  // namespace vx
