// Password prompts.
#include "config/password_gates.h"

#include <cstring>

#include "screen/line_editor.h"
#include "screen/painter.h"

namespace vx {

bool ask_password(App& app, const char* stored) {
  char answer[16] = {};
  if (stored[0] == '\0') return true;
  Console& con = app.console;
  con.set_text_attribute(attribute_of(app.store.text_colour));
  con.move_cursor(20, 23);
  con.put_text("Type password: ");
  // Black on black: the answer is typed blind, only the cursor moves.
  CellWord saved = app.store.text_colour;
  app.store.text_colour = 0;
  edit_line(con, app.store, answer, sizeof answer);
  app.store.text_colour = saved;
  show_status(con, app.store);
  bool match = std::strcmp(answer, stored) == 0;
  std::memset(answer, 0, sizeof answer);
  return match;
}

bool configuration_gate(App& app) {
  if (app.config_unlocked) return true;
  Console& con = app.console;
  clear_status_area(con, app.store);
  con.set_text_attribute(attribute_of(app.store.text_colour));
  con.move_cursor(25, 22);
  con.put_text("Configuration is protected.");
  if (!ask_password(app, app.store.config_password)) return false;
  app.config_unlocked = true;
  return true;
}

bool protection_check(App& app, const ProgramEntry& entry) {
  Console& con = app.console;
  clear_status_area(con, app.store);
  con.set_text_attribute(attribute_of(app.store.text_colour));
  if (!flag_yes(entry.protected_)) return true;
  con.move_cursor(25, 22);
  con.put_text(entry.name);
  con.put_text(" is protected.");
  return ask_password(app, app.store.program_password);
}

}  // namespace vx
