// The code pages of the console grid, and their Unicode equivalents for
// drawing on a terminal and reading typed characters: code page 437, and
// the national code pages a menu folder can choose for its names (Western
// and Central European, Cyrillic, Greek). Every one keeps ASCII, and all
// show code page 437's glyphs in the control range (1-31 and 127), where
// the screen draws its arrows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vx {

// A code page by its DOS number.
enum class CodePage : std::uint16_t {
  cp437 = 437,  // United States: the built-in one
  cp737 = 737,  // Greek
  cp850 = 850,  // Western European
  cp852 = 852,  // Central European
  cp866 = 866,  // Cyrillic
};

// The numbers, for messages: "code_page is 1252; it is 437, 737, 850, 852
// or 866".
constexpr const char* kCodePageNumbers = "437, 737, 850, 852 or 866";

// The code page of that number; nothing for any other.
std::optional<CodePage> code_page_numbered(long number);

constexpr int number_of(CodePage page) {
  return static_cast<int>(page);
}

// The glyph a character shows as in the code page; as cp437_to_unicode
// below 0x80.
char32_t glyph_of(CodePage page, unsigned char code);

// The character whose glyph is the code point in the code page, or -1. A
// blank gives 0x20, never 0; a glyph of the control range that the code
// page also holds above 0x7F (the pilcrow and the section sign of code
// pages 850 and 852) gives that code.
int code_of(CodePage page, char32_t code_point);

// The ASCII character drawn for a code where its glyph cannot be shown: for
// code page 437 cp437_ascii; in the others the base letter of a Latin
// letter with a mark (e for e-acute, C for C-caron), code page 437's
// stand-in for a glyph that code page 437 has too, else ?.
char ascii_of(CodePage page, unsigned char code);

// The character that a search compares in place of `code`: for code page
// 437 fold_cp437; in the others, the same idea from their own glyphs: a
// Latin letter with a mark as its base letter in lower case, a capital
// letter (Latin, Greek, Cyrillic) as its small letter where the code page
// has that, anything else as it is.
unsigned char fold_of(CodePage page, unsigned char code);

// Whether the code is a letter that a national code page has beyond ASCII
// (0x80-0xFF): what a form lets one type into a name. Code page 437, whose
// forms have always taken ASCII alone, has none.
bool national_letter(CodePage page, unsigned char code);

// The glyph a character shows as. The control range 1-31 and 127 show their
// graphic glyphs (0x18 is an up arrow); character 0 shows as a blank.
char32_t cp437_to_unicode(unsigned char code);

// The ASCII character drawn for a code where its glyph cannot be shown:
// printable ASCII as itself, lines as - | and +, arrows as ^ v > <, shades
// and blocks as #, a few signs by their look, the rest (accented and Greek
// letters among them) as ?.
char cp437_ascii(unsigned char code);

// The character whose glyph is the given code point, or -1 when code page 437
// has none. A blank gives 0x20, never 0.
int unicode_to_cp437(char32_t code_point);

// The character that a search compares in place of `code`: a letter in
// lower case and without its accent where code page 437 has that letter
// (A, \x82 e-acute, \x90 E-acute and \x8A e-grave all give e; \xA5 N-tilde
// gives n), else in lower case where it has that (\x92 AE gives \x91 ae,
// \xE4 capital sigma gives \xE5 sigma); any other character as it is.
unsigned char fold_cp437(unsigned char code);

// Appends a code point to text in UTF-8.
void append_utf8(std::string& out, char32_t code_point);

// Whether the locale's character set is UTF-8; asked after setlocale. On
// Windows: whether the console's output code page is UTF-8.
bool locale_is_utf8();

// Decodes UTF-8 text strictly: no overlong forms, no surrogates, nothing
// beyond U+10FFFF. False on any bad sequence.
bool decode_utf8(const std::string& text, std::u32string& out);

}  // namespace vx
