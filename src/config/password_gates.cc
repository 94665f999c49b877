// Password prompts.
#include "config/password_gates.h"

#include <cstring>

#include "screen/line_editor.h"
#include "screen/painter.h"

namespace vx {

namespace {

// Black on black: the answer is typed blind, only the cursor moves.
constexpr std::uint8_t kHiddenAttribute = 0x00;

}  // namespace

bool ask_password(Console& console, const MenuStore& store, const char* stored) {
  if (stored[0] == '\0') return true;
  char answer[sizeof store.program_password] = {};
  write_status(console, store, 20, 23, "Type password: ");
  edit_line(console, kHiddenAttribute, answer, sizeof answer);
  show_status(console, store);
  bool match = std::strcmp(answer, stored) == 0;
  explicit_bzero(answer, sizeof answer);
  return match;
}

bool configuration_gate(Console& console, const MenuStore& store, bool& unlocked) {
  if (unlocked) return true;
  show_prompt(console, store, 25, 22, "Configuration is protected.");
  if (!ask_password(console, store, store.config_password)) return false;
  unlocked = true;
  return true;
}

bool protection_check(Console& console, const MenuStore& store, const ProgramEntry& entry) {
  clear_status_area(console, store);
  console.set_text_attribute(attribute_of(store.text_colour));
  if (!flag_yes(entry.protected_)) return true;
  write_status(console, store, 25, 22, entry.name);
  console.put_text(" is protected.");
  return ask_password(console, store, store.program_password);
}

}  // namespace vx
