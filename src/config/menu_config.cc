// The configuration dialog.
#include "config/menu_config.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "forms/entry_forms.h"
#include "screen/line_editor.h"
#include "screen/painter.h"
#include "types/keys.h"
#include "types/secure_wipe.h"

namespace vx {

namespace {

constexpr long kLongestDelay = 32767;

// The number a delay field reads as, signed; past kLongestDelay it stops at
// kLongestDelay + 1.
long typed_delay(const char* text) {
  while (*text == ' ') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = std::min(value * 10 + (*text - '0'), kLongestDelay + 1);
  }
  return negative ? -value : value;
}

}  // namespace

std::int16_t parse_seconds(const char* text) {
  return static_cast<std::int16_t>(std::clamp(typed_delay(text), 0L, kLongestDelay));
}

bool seconds_fit(const char* text) {
  return typed_delay(text) <= kLongestDelay;
}

namespace {

// How a field is edited: edit_line, edit_name for what people read, or
// edit_secret for a password, which shows as stars and is never shown in
// the clear.
using FieldEditor = KeyCode (*)(Console&, std::uint8_t, char*, int, FieldKeys);

// A key that leaves the dialog: Esc, with the extended keys only.
bool leaves(KeyCode k, FieldKeys keys) {
  return keys == FieldKeys::extended && k == key::kEsc;
}

// Edits one field of the dialog; true when Esc left it.
template <std::size_t N>
bool edit_field(Console& console, const MenuStore& store, int y, const char* label,
                char (&field)[N], FieldKeys keys, FieldEditor edit = edit_line) {
  write_status(console, store, 10, y, label);
  return edit(console, attribute_of(store.text_colour), field, N, keys) == key::kEsc;
}

constexpr const char* kConfirmPasswords =
    "Please write passwords down somewhere.  Are the above correct? (Y/N)";

// The password page of a hashed menu: new passwords only, hashed once they
// are confirmed; the typed text is wiped. A password that cannot be hashed
// is never dropped without a word: the old one stays, and the user is told.
// False when Esc left the page, no hash changed.
bool edit_hashed_passwords(Console& con, const MenuStore& store, PasswordHashes& hashes,
                           PasswordHasher hash_typed, FieldKeys keys) {
  char program[sizeof store.program_password] = {};
  char config[sizeof store.config_password] = {};
  const auto wipe = [&] {
    secure_wipe(program, sizeof program);
    secure_wipe(config, sizeof config);
  };
  for (;;) {
    clear_status_area(con, store);
    write_status(con, store, 10, 23, "A field left empty keeps the password that is set.");
    if (edit_field(con, store, 21, "Enter password for protected programs: ", program, keys,
                   edit_secret) ||
        edit_field(con, store, 22, "Enter password for changes in configuration: ", config, keys,
                   edit_secret)) {
      wipe();
      return false;
    }
    write_status(con, store, 10, 24, kConfirmPasswords);
    KeyCode answer = con.read_key();
    if (leaves(answer, keys)) {
      wipe();
      return false;
    }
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
  wipe();
  if (unhashed > 0) {
    clear_status_area(con, store);
    write_centred(con, store, 21,
                  unhashed == 1 ? "The password could not be hashed; the old one is kept."
                                : "The passwords could not be hashed; the old ones are kept.");
    con.read_key();
  }
  return true;
}

// The pages of the dialog, in order; false as soon as Esc leaves one.
bool run_dialog(Console& con, MenuStore& store, Passwords& passwords, PasswordHasher hash,
                FieldKeys keys) {
  clear_status_area(con, store);
  if (edit_field(con, store, 21, "Main Title: ", store.title, keys, edit_name) ||
      edit_field(con, store, 22, "Use 24-hour military time? ", store.military_time, keys) ||
      edit_field(con, store, 23, "Reset highlight on return to VELMARIX? ", store.reset_highlight,
                 keys)) {
    return false;
  }
  write_status(con, store, 10, 24, "Enter location of Exit to Dos on next page. . . .");
  if (leaves(con.read_key(), keys)) return false;
  if (edit_program_entry(con, store, store.exit_entry, keys) == key::kEsc) return false;

  show_prompt(con, store, 10, 22, "Number of seconds before Screen Saver is activated (0=never): ");
  std::string seconds = std::to_string(store.saver_seconds);
  char text[6] = {};
  seconds.copy(text, sizeof text - 1);
  if (edit_checked_line(con, attribute_of(store.text_colour), text, sizeof text, seconds_fit,
                        keys) == key::kEsc) {
    return false;
  }
  store.saver_seconds = parse_seconds(text);
  write_status(con, store, 10, 24, "Enter location of Screen Saver on next page. . . .");
  if (leaves(con.read_key(), keys)) return false;
  if (edit_program_entry(con, store, store.saver_entry, keys) == key::kEsc) return false;

  if (passwords.state == HashState::hashed) {
    return edit_hashed_passwords(con, store, passwords.hashes, hash, keys);
  }
  for (;;) {
    clear_status_area(con, store);
    if (edit_field(con, store, 21, "Enter password for protected programs: ",
                   store.program_password, keys, edit_secret) ||
        edit_field(con, store, 22, "Enter password for changes in configuration: ",
                   store.config_password, keys, edit_secret)) {
      return false;
    }
    write_status(con, store, 10, 24, kConfirmPasswords);
    KeyCode answer = con.read_key();
    if (leaves(answer, keys)) return false;
    if (answer == 'Y' || answer == 'y') return true;
  }
}

}  // namespace

bool configure_menu(Console& con, MenuStore& store, bool& config_unlocked, Passwords& passwords,
                    PasswordHasher hash, FieldKeys keys) {
  // The store as it was, for Esc; it holds the clear passwords of a menu
  // that has them, so it is wiped once done with.
  MenuStore before = store;
  const bool finished = run_dialog(con, store, passwords, hash, keys);
  if (!finished) store = before;
  secure_wipe(&before, sizeof before);
  config_unlocked = false;
  return finished;
}

}  // namespace vx
