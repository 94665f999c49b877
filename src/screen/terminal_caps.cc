// Loading the terminfo entry. term.h names every capability as a macro, so
// the names the rest of the code uses for its own fields are freed here.

#include "screen/terminal_caps.h"

#include <term.h>

#include <algorithm>
#include <climits>
#include <cwchar>

#include "types/codepage.h"
#include "types/keys.h"

#undef bell
#undef columns
#undef cursor_address
#undef cursor_normal
#undef lines
#undef set_background
#undef set_foreground

namespace vx::terminal {
namespace {

// A string capability of the loaded entry, as terminfo holds it; nothing
// when the entry lacks it.
std::optional<std::string> raw_capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return std::nullopt;
  return std::string(value);
}

std::string capability(const char* name) {
  return without_padding(raw_capability(name).value_or(""));
}

bool flag(const char* name) {
  return tigetflag(name) > 0;
}

// The keys the menu knows by their terminfo names. Keypad corners and the
// VT220 keys in the places of Home and End count as those keys.
struct NamedKey {
  const char* name;
  KeyCode key;
};
constexpr NamedKey kNamedKeys[] = {
    {"kcuu1", key::kUp},
    {"kcud1", key::kDown},
    {"kcub1", key::kLeft},
    {"kcuf1", key::kRight},
    {"khome", key::kHome},
    {"kend", key::kEnd},
    {"kich1", key::kInsert},
    {"kdch1", key::kDelete},
    {"kpp", kPageUp},
    {"knp", kPageDown},
    {"ka1", key::kHome},
    {"kc1", key::kEnd},
    {"ka3", kPageUp},
    {"kc3", kPageDown},
    {"kfnd", key::kHome},
    {"kslt", key::kEnd},
    {"kbs", key::kBackspace},
    {"kent", key::kEnter},
    {"kf1", key::kF1},
    {"kf2", key::kF2},
    {"kf3", key::kF3},
    {"kf4", key::kF4},
    {"kf5", key::kF5},
    {"kf6", key::kF6},
    {"kf7", key::kF7},
    {"kf8", key::kF8},
    {"kf9", key::kF9},
    // ncurses' extended names for Ctrl with Up and Down.
    {"kUP5", key::kCtrlUp},
    {"kDN5", key::kCtrlDown},
};

// The vt100 line-drawing character of a line, corner, tee or cross of code
// page 437; double and mixed lines take the single line's. 0 for any other code.
char vt100_line(unsigned char code) {
  switch (code) {
    case 0xB3:
    case 0xBA:
      return 'x';
    case 0xC4:
    case 0xCD:
      return 'q';
    case 0xDA:
    case 0xC9:
    case 0xD5:
    case 0xD6:
      return 'l';
    case 0xBF:
    case 0xBB:
    case 0xB8:
    case 0xB7:
      return 'k';
    case 0xC0:
    case 0xC8:
    case 0xD4:
    case 0xD3:
      return 'm';
    case 0xD9:
    case 0xBC:
    case 0xBE:
    case 0xBD:
      return 'j';
    case 0xC3:
    case 0xCC:
    case 0xC6:
    case 0xC7:
      return 't';
    case 0xB4:
    case 0xB9:
    case 0xB5:
    case 0xB6:
      return 'u';
    case 0xC2:
    case 0xCB:
    case 0xD1:
    case 0xD2:
      return 'w';
    case 0xC1:
    case 0xCA:
    case 0xCF:
    case 0xD0:
      return 'v';
    case 0xC5:
    case 0xCE:
    case 0xD8:
    case 0xD7:
      return 'n';
    default:
      return 0;
  }
}

// The bytes of a character in the current locale; nothing when it has none.
std::optional<std::string> locale_bytes(wchar_t character) {
  std::mbstate_t state{};
  char bytes[MB_LEN_MAX];
  const std::size_t length = std::wcrtomb(bytes, character, &state);
  if (length == static_cast<std::size_t>(-1)) return std::nullopt;
  return std::string(bytes, length);
}

}  // namespace

std::string expand(const std::string& form, int first, int second) {
  if (form.empty()) return {};
  const char* text = tiparm(form.c_str(), first, second);
  return text == nullptr ? std::string() : without_padding(text);
}

std::optional<Capabilities> load_capabilities(const std::string& term, int fd, std::string& error) {
  const std::string shown = term.empty() ? "(unset)" : term;
  int status = 0;
  if (term.empty() || setupterm(term.c_str(), fd, &status) != 0) {
    error = "cannot use the terminal type \"" + shown + "\" (TERM)";
    return std::nullopt;
  }
  Capabilities caps;
  FrameCapabilities& frame = caps.frame;
  frame.cursor_address = capability("cup");
  if (frame.cursor_address.empty()) {
    error = "the terminal type \"" + shown + "\" cannot place the cursor";
    return std::nullopt;
  }
  frame.clear = capability("clear");
  const int colours = tigetnum("colors");
  frame.colours = colours > 0 ? colours : 0;
  if (frame.colours > 0) {
    frame.set_foreground = capability("setaf");
    frame.set_background = capability("setab");
    frame.original_pair = capability("op");
  }
  frame.attributes_off = capability("sgr0");
  frame.bold = capability("bold");
  frame.blink = capability("blink");
  frame.underline = capability("smul");
  frame.reverse = capability("rev");
  frame.line_drawing_on = capability("smacs");
  frame.line_drawing_off = capability("rmacs");
  frame.cursor_hidden = capability("civis");
  frame.cursor_normal = capability("cnorm");
  frame.repeat = capability("rep");
  frame.bell = capability("bel");
  // Erasing fills with the colour set only where the terminal says so.
  if (flag("bce")) {
    frame.erase_characters = capability("ech");
    frame.clear_to_end = capability("el");
  }
  frame.off_ends_line_drawing =
      !frame.line_drawing_off.empty() &&
      frame.attributes_off.find(frame.line_drawing_off) != std::string::npos;
  // A plain ANSI reset (SGR 0) gives back the colours too.
  const std::string& off = frame.attributes_off;
  frame.off_ends_colours = off.find("\033[m") != std::string::npos ||
                           off.find("\033[0m") != std::string::npos ||
                           off.find("\033[0;") != std::string::npos;
  frame.bottom_right_scrolls = flag("am") && !flag("xenl");
  frame.newline_after_edge = !flag("am") || flag("xenl");

  for (const NamedKey& named : kNamedKeys) {
    if (std::string bytes = capability(named.name); !bytes.empty()) {
      caps.keys.push_back({bytes, named.key});
    }
  }
  caps.modes = terminal_modes(LoadedTerminfo{});
  if (!frame.line_drawing_on.empty()) {
    caps.line_drawing_pairs = capability("acsc");
    caps.line_drawing_setup = capability("enacs");
  }
  caps.size = TerminalSize{std::max(0, tigetnum("lines")), std::max(0, tigetnum("cols"))};
  return caps;
}

Glyphs make_glyphs(GlyphSet set, const std::string& line_drawing_pairs, CodePage page) {
  Glyphs glyphs;
  for (int code = 0; code < 256; ++code) {
    const auto byte = static_cast<unsigned char>(code);
    const char32_t glyph = glyph_of(page, byte);
    const auto own = static_cast<wchar_t>(glyph);
    std::string& bytes = glyphs.bytes[code];
    bytes = std::string(1, ascii_of(page, byte));
    if (set == GlyphSet::unicode) {
      // Encoded here: the locale's converter would cost more to set up.
      if (wcwidth(own) == 1) {
        bytes.clear();
        append_utf8(bytes, static_cast<char32_t>(own));
      }
    } else if (set == GlyphSet::locale) {
      // A line is known by its glyph, which code pages keep in different
      // places: code page 437's code for it names its vt100 character.
      const int line_code = unicode_to_cp437(glyph);
      if (const char line = line_code > 0 ? vt100_line(static_cast<unsigned char>(line_code)) : 0;
          line != 0) {
        // The terminal's own character for the line, where its entry has one.
        for (std::size_t i = 0; i + 1 < line_drawing_pairs.size(); i += 2) {
          if (line_drawing_pairs[i] == line) {
            bytes = std::string(1, line_drawing_pairs[i + 1]);
            glyphs.line_drawing[code] = true;
            break;
          }
        }
      } else if (wcwidth(own) == 1) {
        bytes = locale_bytes(own).value_or(bytes);
      }
    }
  }
  return glyphs;
}

}  // namespace vx::terminal
