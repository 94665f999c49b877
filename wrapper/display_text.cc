// Showing script text on the terminal.
#include "wrapper/display_text.h"

#include <climits>
#include <cwchar>

namespace vx {

namespace {

// A national letter in the bytes of the current locale, outside UTF-8; ""
// when the locale lacks it or would need a byte below 0xA0, which an 8-bit
// terminal may take for a C1 control.
std::string locale_letter(char32_t letter) {
  std::mbstate_t state{};
  char out[MB_LEN_MAX];
  const std::size_t length = std::wcrtomb(out, static_cast<wchar_t>(letter), &state);
  if (length == static_cast<std::size_t>(-1) || length == 0) return std::string();
  for (std::size_t i = 0; i < length; ++i) {
    if (static_cast<unsigned char>(out[i]) < 0xA0) return std::string();
  }
  return std::string(out, length);
}

}  // namespace

std::string terminal_text(const std::string& bytes, bool utf8, CodePage page) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (utf8) {
      append_utf8(out, glyph_of(page, byte));
    } else if (byte >= 0x20 && byte <= 0x7E) {
      out += c;
    } else if (national_letter(page, byte)) {
      std::string own = locale_letter(glyph_of(page, byte));
      const char base = ascii_of(page, byte);
      const bool letter = (base >= 'A' && base <= 'Z') || (base >= 'a' && base <= 'z');
      out += !own.empty() ? own : std::string(1, letter ? base : '?');
    } else {
      out += '?';
    }
  }
  return out;
}

}  // namespace vx
