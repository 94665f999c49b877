// Password prompts.
#include "config/password_gates.h"

#include <cstring>
#include <string>

#include "screen/line_editor.h"
#include "screen/painter.h"
#include "types/keys.h"
#include "types/secure_wipe.h"

namespace vx {

namespace {

// Black on black: the answer is typed blind, only the cursor moves.
constexpr std::uint8_t kHiddenAttribute = 0x00;

// Shows "Wrong password." until the delay has passed on the console's clock;
// keys, clicks and pastes meanwhile are read and dropped, so none of them
// is a guess. What comes after the delay is left for the next prompt. The
// wait ends with the first turn of a second after the delay, so it lasts
// the whole delay however far into a second the answer came.
void wait_after_wrong_answer(Console& console, const MenuStore& store, int in_a_row) {
  clear_status_area(console, store);
  write_centred(console, store, 23, "Wrong password.");
  const std::int64_t until = console.now_ms() + std::int64_t{1000} * gate_delay_seconds(in_a_row);
  while (console.now_ms() < until) {
    while (console.input_waiting()) console.read_input();
    console.wait_key_or_tick();
  }
}

}  // namespace

int gate_delay_seconds(int in_a_row) {
  constexpr int kLongest = 30;
  if (in_a_row <= 0) return 0;
  if (in_a_row > 5) return kLongest;
  const int delay = 1 << (in_a_row - 1);
  return delay < kLongest ? delay : kLongest;
}

bool ask_password(Console& console, const MenuStore& store, const Passwords& passwords,
                  PasswordKind kind, GateRecord& record, FieldKeys keys) {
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
  KeyCode ended = 0;
  try {
    ended = edit_line(console, kHiddenAttribute, answer, sizeof answer, keys);
  } catch (...) {
    // The end of the session may come in the middle of the answer.
    secure_wipe(answer, sizeof answer);
    throw;
  }
  show_status(console, store);
  if (ended == key::kEsc) {
    // Left unanswered: no guess was made.
    secure_wipe(answer, sizeof answer);
    return false;
  }
  bool match = password_matches(store, passwords, kind, answer);
  secure_wipe(answer, sizeof answer);
  if (match) {
    record.pass();
  } else {
    const Gate gate = kind == PasswordKind::program ? Gate::program : Gate::configuration;
    wait_after_wrong_answer(console, store, record.fail(gate));
    show_status(console, store);
  }
  return match;
}

bool configuration_gate(Console& console, const MenuStore& store, const Passwords& passwords,
                        bool& unlocked, GateRecord& record, FieldKeys keys) {
  if (unlocked) return true;
  show_prompt(console, store, 25, 22, "Configuration is protected.");
  if (!ask_password(console, store, passwords, PasswordKind::config, record, keys)) return false;
  unlocked = true;
  return true;
}

bool protection_check(Console& console, const MenuStore& store, const Passwords& passwords,
                      const ProgramEntry& entry, GateRecord& record, FieldKeys keys) {
  clear_status_area(console, store);
  console.set_text_attribute(attribute_of(store.text_colour));
  if (!flag_yes(entry.protected_)) return true;
  write_status(console, store, 25, 22, entry.name);
  console.put_text(" is protected.");
  return ask_password(console, store, passwords, PasswordKind::program, record, keys);
}

}  // namespace vx
