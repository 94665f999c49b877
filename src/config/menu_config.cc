// The configuration dialog.
#include "config/menu_config.h"

#include <cstring>
#include <string>
#include <utility>

#include "forms/entry_forms.h"
#include "screen/line_editor.h"
#include "screen/painter.h"
#include "types/secure_wipe.h"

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

// Passwords show as stars: a secret is never shown in the clear.
enum class Shown { as_typed, as_stars };

template <std::size_t N>
void edit_field(Console& console, const MenuStore& store, int y, const char* label,
                char (&field)[N], Shown shown = Shown::as_typed) {
  write_status(console, store, 10, y, label);
  (shown == Shown::as_stars ? edit_secret : edit_line)(console, attribute_of(store.text_colour),
                                                       field, N);
}

constexpr const char* kConfirmPasswords =
    "Please write passwords down somewhere.  Are the above correct? (Y/N)";

// The password page of a hashed menu: new passwords only, hashed once they
// are confirmed; the typed text is wiped. A password that cannot be hashed
// is never dropped without a word: the old one stays, and the user is told.
void edit_hashed_passwords(Console& con, const MenuStore& store, PasswordHashes& hashes,
                           PasswordHasher hash_typed) {
  char program[sizeof store.program_password] = {};
  char config[sizeof store.config_password] = {};
  for (;;) {
    clear_status_area(con, store);
    write_status(con, store, 10, 23, "A field left empty keeps the password that is set.");
    edit_field(con, store, 21, "Enter password for protected programs: ", program, Shown::as_stars);
    edit_field(con, store, 22, "Enter password for changes in configuration: ", config,
               Shown::as_stars);
    write_status(con, store, 10, 24, kConfirmPasswords);
    KeyCode answer = con.read_key();
    if (answer == 'Y' || answer == 'y') break;
  }
  int unhashed = 0;
  for (auto [typed, kind] : {std::pair<char*, PasswordKind>{program, PasswordKind::program},
                             std::pair<char*, PasswordKind>{config, PasswordKind::config}}) {
    if (typed[0] == '\0') continue;
    std::string hash = hash_typed(typed);
    if (hash.empty()) {
      ++unhashed;
    } else {
      hashes.of(kind) = std::move(hash);
    }
  }
  secure_wipe(program, sizeof program);
  secure_wipe(config, sizeof config);
  if (unhashed > 0) {
    clear_status_area(con, store);
    write_centred(con, store, 21,
                  unhashed == 1 ? "The password could not be hashed; the old one is kept."
                                : "The passwords could not be hashed; the old ones are kept.");
    con.read_key();
  }
}

}  // namespace

void configure_menu(Console& con, MenuStore& store, bool& config_unlocked, Passwords& passwords,
                    PasswordHasher hash) {
  clear_status_area(con, store);
  edit_field(con, store, 21, "Main Title: ", store.title);
  edit_field(con, store, 22, "Use 24-hour military time? ", store.military_time);
  edit_field(con, store, 23, "Reset highlight on return to VELMARIX? ", store.reset_highlight);
  write_status(con, store, 10, 24, "Enter location of Exit to Dos on next page. . . .");
  con.read_key();
  edit_program_entry(con, store, store.exit_entry);

  show_prompt(con, store, 10, 22, "Number of seconds before Screen Saver is activated (0=never): ");
  std::string seconds = std::to_string(store.saver_seconds);
  char text[6] = {};
  seconds.copy(text, sizeof text - 1);
  edit_line(con, attribute_of(store.text_colour), text, sizeof text);
  store.saver_seconds = parse_seconds(text);
  write_status(con, store, 10, 24, "Enter location of Screen Saver on next page. . . .");
  con.read_key();
  edit_program_entry(con, store, store.saver_entry);

  if (passwords.state == HashState::hashed) {
    edit_hashed_passwords(con, store, passwords.hashes, hash);
    config_unlocked = false;
    return;
  }
  for (;;) {
    clear_status_area(con, store);
    edit_field(con, store, 21, "Enter password for protected programs: ", store.program_password,
               Shown::as_stars);
    edit_field(con, store, 22,
               "Enter password for changes in configuration: ", store.config_password,
               Shown::as_stars);
    write_status(con, store, 10, 24, kConfirmPasswords);
    KeyCode answer = con.read_key();
    if (answer == 'Y' || answer == 'y') break;
  }
  config_unlocked = false;
}

}  // namespace vx
