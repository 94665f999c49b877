// Password prompts.
#include "config/password_gates.h"

#include <cstring>
#include <string>

#include "screen/line_editor.h"
#include "screen/painter.h"
#include "types/secure_wipe.h"

namespace vx {

namespace {

// Black on black: the answer is typed blind, only the cursor moves.
constexpr std::uint8_t kHiddenAttribute = 0x00;

}  // namespace

bool ask_password(Console& console, const MenuStore& store, const Passwords& passwords,
                  PasswordKind kind) {
  if (passwords.state == HashState::broken) {
    // No answer could be checked, so none is asked for.
    const std::string message =
        std::string("Cannot check passwords: ") + kHashFileName + " " + passwords.reason;
    write_centred(console, store, 23, message);
    console.read_key();
    show_status(console, store);
    return false;
  }
  if (!password_set(store, passwords, kind)) return true;
  char answer[sizeof store.program_password] = {};
  write_status(console, store, 20, 23, "Type password: ");
  edit_line(console, kHiddenAttribute, answer, sizeof answer);
  show_status(console, store);
  bool match = password_matches(store, passwords, kind, answer);
  secure_wipe(answer, sizeof answer);
  return match;
}

bool configuration_gate(Console& console, const MenuStore& store, const Passwords& passwords,
                        bool& unlocked) {
  if (unlocked) return true;
  show_prompt(console, store, 25, 22, "Configuration is protected.");
  if (!ask_password(console, store, passwords, PasswordKind::config)) return false;
  unlocked = true;
  return true;
}

bool protection_check(Console& console, const MenuStore& store, const Passwords& passwords,
                      const ProgramEntry& entry) {
  clear_status_area(console, store);
  console.set_text_attribute(attribute_of(store.text_colour));
  if (!flag_yes(entry.protected_)) return true;
  write_status(console, store, 25, 22, entry.name);
  console.put_text(" is protected.");
  return ask_password(console, store, passwords, PasswordKind::program);
}

}  // namespace vx
