// The configuration dialog.
#include "config/menu_config.h"

#include <string>

#include "launch/entry_forms.h"
#include "screen/line_editor.h"
#include "screen/painter.h"

namespace vx {

std::int16_t parse_seconds(const char* text) {
  while (*text == ' ') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    if (value > 32767) value = 32767;
  }
  if (negative) value = 0;
  return static_cast<std::int16_t>(value);
}

namespace {

void prompt(App& app, int y, const char* text) {
  app.console.set_text_attribute(attribute_of(app.store.text_colour));
  app.console.move_cursor(10, y);
  app.console.put_text(text);
}

template <std::size_t N>
void edit_field(App& app, int y, const char* label, char (&field)[N]) {
  prompt(app, y, label);
  edit_line(app.console, app.store, field, N);
}

// Passwords show as stars: a secret is never shown in the clear.
template <std::size_t N>
void edit_password(App& app, int y, const char* label, char (&field)[N]) {
  prompt(app, y, label);
  edit_secret(app.console, app.store, field, N);
}

}  // namespace

void configure_menu(App& app) {
  MenuStore& store = app.store;
  Console& con = app.console;

  clear_status_area(con, store);
  edit_field(app, 21, "Main Title: ", store.title);
  edit_field(app, 22, "Use 24-hour military time? ", store.military_time);
  edit_field(app, 23, "Reset highlight on return to VELMARIX? ", store.reset_highlight);
  prompt(app, 24, "Enter location of Exit to Dos on next page. . . .");
  con.read_key();
  edit_program_entry(app, store.exit_entry);

  clear_status_area(con, store);
  prompt(app, 22, "Number of seconds before Screen Saver is activated (0=never): ");
  std::string seconds = std::to_string(store.saver_seconds);
  char text[6] = {};
  seconds.copy(text, sizeof text - 1);
  edit_line(con, store, text, sizeof text);
  store.saver_seconds = parse_seconds(text);
  prompt(app, 24, "Enter location of Screen Saver on next page. . . .");
  con.read_key();
  edit_program_entry(app, store.saver_entry);

  for (;;) {
    clear_status_area(con, store);
    edit_password(app, 21, "Enter password for protected programs: ", store.program_password);
    edit_password(app, 22, "Enter password for changes in configuration: ", store.config_password);
    prompt(app, 24, "Please write passwords down somewhere.  Are the above correct? (Y/N)");
    KeyCode answer = con.read_key();
    if (answer == 'Y' || answer == 'y') break;
  }
  app.config_unlocked = false;
}

}  // namespace vx
