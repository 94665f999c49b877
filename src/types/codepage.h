// Code page 437, the character set of the console grid, and its Unicode
// equivalents for drawing on a terminal and reading typed characters.
#pragma once

#include <string>

namespace vx {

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
