// The terminal modes from the terminfo entry that setupterm has loaded.
#include <term.h>

#include "protocol/terminal_modes.h"

namespace vx {

std::optional<std::string> LoadedTerminfo::string(const char* name, int parameter) const {
  const char* value = ::tigetstr(name);
  // NULL: a name terminfo does not know; -1: not a string capability.
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return std::nullopt;
  const char* text = ::tiparm(value, parameter);
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

}  // namespace vx
