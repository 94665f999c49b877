// Showing script text on the terminal.
#include "wrapper/display_text.h"

#include "types/codepage.h"

namespace vx {

std::string terminal_text(const std::string& bytes, bool utf8) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (utf8) {
      append_utf8(out, cp437_to_unicode(byte));
    } else {
      out += byte >= 0x20 && byte <= 0x7E ? c : '?';
    }
  }
  return out;
}

}  // namespace vx
