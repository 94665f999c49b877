// The code page 437 table, and the national code pages built on it.
#include "types/codepage.h"

#include <array>

#include "types/codepage_tables.h"

namespace vx {
namespace {

// clang-format off
constexpr std::array<char32_t, 256> kGlyphs = {
    // 0x00-0x1F: blank, then the graphic glyphs of the control range.
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 0x20-0x7F: ASCII, with the house glyph for 0x7F.
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    // 0x80-0xAF: accented letters, currency and punctuation.
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // 0xB0-0xDF: shades, line and box drawing, blocks.
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0-0xFF: Greek letters and mathematical signs.
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The ASCII stand-ins of the control range's glyphs (0x00-0x1F)...
constexpr char kLowStandIns[] =
    " oo*****#o#*****"  // 0x00: blank, faces, suits, bullets, circles, signs, notes, sun
    "><|!PS_|^v><L-^v";  // 0x10: triangles, arrows, !!, pilcrow, section, bar
// ...and of 0x7F-0xFF, the house first. A run of question marks is cut
// before a "?!" so that no trigraph forms.
constexpr char kHighStandIns[] =
    "^"
    "????????????????"   // 0x80: accented letters
    "???????????cLYPf"   // 0x90: accented letters, currency signs
    "??????ao?--?" "?!<>"  // 0xA0: accented letters, ordinals, punctuation
    "###|++++++|+++++"   // 0xB0: shades, lines
    "++++-++++++++-++"   // 0xC0: lines
    "+++++++++++#####"   // 0xD0: lines, blocks
    "????????????????"   // 0xE0: Greek letters, infinity, intersection
    "=+><||/~o..vn2# ";  // 0xF0: signs, blank
static_assert(sizeof kLowStandIns == 0x20 + 1 && sizeof kHighStandIns == 0x81 + 1);
// The base letters of Latin-1's letters U+00C0-U+00FF, in lower case, '-'
// where a letter has none (AE, Eth, O-stroke, Thorn, sharp s) and for the
// signs U+00D7 and U+00F7.
constexpr char kLatin1Bases[] =
    "aaaaaa-ceeeeiiii" "-nooooo--uuuuy--"   // U+00C0: capitals
    "aaaaaa-ceeeeiiii" "-nooooo--uuuuy-y";  // U+00E0: small letters
static_assert(sizeof kLatin1Bases == 0x40 + 1);
// clang-format on

// The lower case of a capital letter of Latin-1, Greek or Cyrillic; the
// code point as it is for anything else.
char32_t lower_case(char32_t c) {
  const bool ascii = c >= U'A' && c <= U'Z';
  const bool latin1 = c >= 0xC0 && c <= 0xDE && c != 0xD7;
  const bool greek = c >= 0x391 && c <= 0x3AB && c != 0x3A2;
  const bool cyrillic = c >= 0x410 && c <= 0x42F;
  if (ascii || latin1 || greek || cyrillic) return c + 0x20;
  // Cyrillic's capitals with marks and of other languages (Ё, Є, Ї, Ў)...
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  // ...and Greek's with the tonos.
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 0x25;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 0x3F;
  return c;
}

// The upper half of a national code page; nullptr for code page 437.
const UpperHalf* upper_half(CodePage page) {
  for (const UpperHalf& half : kUpperHalves) {
    if (half.number == number_of(page)) return &half;
  }
  return nullptr;
}

// What a national code page's byte is: its ASCII base letter, '*' for
// another letter, '-' for no letter. 0x80 and up only.
char kind_of(const UpperHalf& half, unsigned char code) {
  return half.kinds[code - 0x80];
}

bool is_base(char kind) {
  return (kind >= 'a' && kind <= 'z') || (kind >= 'A' && kind <= 'Z');
}

// fold_of for every character of a national code page, from its glyphs.
std::array<unsigned char, 256> national_fold_table(CodePage page) {
  const UpperHalf& half = *upper_half(page);
  std::array<unsigned char, 256> table{};
  for (int code = 0; code < 256; ++code) {
    const auto byte = static_cast<unsigned char>(code);
    table[code] = code < 0x80 ? fold_cp437(byte) : byte;
    if (code < 0x80) continue;
    const char kind = kind_of(half, byte);
    if (is_base(kind)) {
      table[code] = static_cast<unsigned char>(kind | 0x20);
    } else if (const char32_t glyph = half.glyphs[code - 0x80], lower = lower_case(glyph);
               lower != glyph) {
      const int lower_code = code_of(page, lower);
      if (lower_code > 0) table[code] = static_cast<unsigned char>(lower_code);
    }
  }
  return table;
}

// fold_cp437 for every character, worked out from the glyphs: no letter
// is listed twice.
std::array<unsigned char, 256> fold_table() {
  std::array<unsigned char, 256> table{};
  for (int code = 0; code < 256; ++code) {
    const char32_t glyph = kGlyphs[code];
    table[code] = static_cast<unsigned char>(code);
    if (glyph >= 0xC0 && glyph <= 0xFF && kLatin1Bases[glyph - 0xC0] != '-') {
      table[code] = static_cast<unsigned char>(kLatin1Bases[glyph - 0xC0]);
    } else if (const char32_t lower = lower_case(glyph); lower != glyph) {
      const int lower_code = unicode_to_cp437(lower);
      if (lower_code > 0) table[code] = static_cast<unsigned char>(lower_code);
    }
  }
  return table;
}

}  // namespace

std::optional<CodePage> code_page_numbered(long number) {
  for (CodePage page :
       {CodePage::cp437, CodePage::cp737, CodePage::cp850, CodePage::cp852, CodePage::cp866}) {
    if (number_of(page) == number) return page;
  }
  return std::nullopt;
}

char32_t glyph_of(CodePage page, unsigned char code) {
  const UpperHalf* half = code < 0x80 ? nullptr : upper_half(page);
  return half != nullptr ? half->glyphs[code - 0x80] : kGlyphs[code];
}

int code_of(CodePage page, char32_t code_point) {
  if (page == CodePage::cp437) return unicode_to_cp437(code_point);
  // As unicode_to_cp437: a scan, and character 0 skipped. The control
  // range last: code pages 850 and 852 hold its pilcrow and section sign
  // above 0x7F too, as characters that can be typed.
  for (int code = 0x20; code < 256; ++code) {
    if (glyph_of(page, static_cast<unsigned char>(code)) == code_point) return code;
  }
  for (int code = 1; code < 0x20; ++code) {
    if (glyph_of(page, static_cast<unsigned char>(code)) == code_point) return code;
  }
  return -1;
}

char ascii_of(CodePage page, unsigned char code) {
  const UpperHalf* half = code < 0x80 ? nullptr : upper_half(page);
  if (half == nullptr) return cp437_ascii(code);
  if (const char kind = kind_of(*half, code); is_base(kind)) return kind;
  const int same = unicode_to_cp437(half->glyphs[code - 0x80]);
  return same > 0 ? cp437_ascii(static_cast<unsigned char>(same)) : '?';
}

unsigned char fold_of(CodePage page, unsigned char code) {
  const UpperHalf* half = upper_half(page);
  if (half == nullptr) return fold_cp437(code);
  static const auto tables = [] {
    std::array<std::array<unsigned char, 256>, kNationalPages> out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
      out[i] = national_fold_table(static_cast<CodePage>(kUpperHalves[i].number));
    }
    return out;
  }();
  return tables[static_cast<std::size_t>(half - kUpperHalves.data())][code];
}

bool national_letter(CodePage page, unsigned char code) {
  const UpperHalf* half = code < 0x80 ? nullptr : upper_half(page);
  return half != nullptr && kind_of(*half, code) != '-';
}

unsigned char fold_cp437(unsigned char code) {
  static const std::array<unsigned char, 256> table = fold_table();
  return table[code];
}

char cp437_ascii(unsigned char code) {
  if (code < 0x20) return kLowStandIns[code];
  if (code < 0x7F) return static_cast<char>(code);
  return kHighStandIns[code - 0x7F];
}

char32_t cp437_to_unicode(unsigned char code) {
  return kGlyphs[code];
}

int unicode_to_cp437(char32_t code_point) {
  // Typed characters are rare, so a scan is fast enough. Character 0 is
  // skipped: its blank belongs to 0x20.
  for (int code = 1; code < 256; ++code) {
    if (kGlyphs[code] == code_point) return code;
  }
  return -1;
}

void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

bool decode_utf8(const std::string& text, std::u32string& out) {
  out.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1, c = b & 0x1F, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, c = b & 0x0F, least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, c = b & 0x07, least = 0x10000;
    } else {
      return false;
    }
    if (i + static_cast<std::size_t>(extra) >= text.size() && extra > 0) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    out += c;
    i += 1 + extra;
  }
  return true;
}

}  // namespace vx
