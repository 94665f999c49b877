// The ASCII characters drawn where a terminal cannot show a code page 437
// glyph (VELMARIX_ASCII, or a locale without it), checked against the glyph
// table itself; and what each code page's codes are drawn as in each kind
// of locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>

#include "screen/terminal_caps.h"
#include "types/codepage.h"

namespace vx {
namespace {

TEST(AsciiStandIns, EveryCodeHasAPrintableAsciiCharacter) {
  for (int code = 0; code < 256; ++code) {
    const char stand_in = cp437_ascii(static_cast<unsigned char>(code));
    EXPECT_TRUE(stand_in >= 0x20 && stand_in <= 0x7E) << std::hex << "code 0x" << code;
  }
  for (int code = 0x20; code < 0x7F; ++code) {
    EXPECT_EQ(cp437_ascii(static_cast<unsigned char>(code)), code) << std::hex << "code 0x" << code;
  }
}

// Lines keep their direction and the frame stays a frame: every glyph of the
// box-drawing block stands as - | or +, and the arrows point the same way.
TEST(AsciiStandIns, LinesAndArrowsKeepTheirDirection) {
  int lines = 0;
  for (int code = 0; code < 256; ++code) {
    const char32_t glyph = cp437_to_unicode(static_cast<unsigned char>(code));
    const char stand_in = cp437_ascii(static_cast<unsigned char>(code));
    SCOPED_TRACE(testing::Message()
                 << std::hex << "code 0x" << code << ", U+" << static_cast<std::uint32_t>(glyph));
    switch (glyph) {
      case U'─':
      case U'═':
        EXPECT_EQ(stand_in, '-');
        break;
      case U'│':
      case U'║':
        EXPECT_EQ(stand_in, '|');
        break;
      case U'↑':
        EXPECT_EQ(stand_in, '^');
        break;
      case U'↓':
        EXPECT_EQ(stand_in, 'v');
        break;
      case U'→':
        EXPECT_EQ(stand_in, '>');
        break;
      case U'←':
        EXPECT_EQ(stand_in, '<');
        break;
      default:
        if (glyph >= U'─' && glyph <= U'╬') {
          EXPECT_EQ(stand_in, '+');
        }
        break;
    }
    lines += glyph >= U'─' && glyph <= U'╬';
  }
  EXPECT_EQ(lines, 40);
}

// The locale of LC_CTYPE for one test, the C locale's back after it.
class InLocale {
 public:
  explicit InLocale(const char* name) : set_(std::setlocale(LC_CTYPE, name) != nullptr) {}
  ~InLocale() { std::setlocale(LC_CTYPE, "C"); }
  bool set() const { return set_; }

 private:
  bool set_;
};

// The vt100 line-drawing characters of the terminfo entries of xterm and
// tmux (acsc), each with itself.
constexpr const char* kLinePairs = "jjkkllmmnnqqttuuvvwwxx";

// In UTF-8 each code shows as its glyph in the code page; in the C locale,
// a line as the terminal's own line and a letter as its ASCII stand-in; in
// plain ASCII, lines as - | and + too. A letter of one code page where
// another has a line (0xB5: a double-lined tee in 437 and 866, A-acute in
// 852) is never drawn as a line.
TEST(TerminalGlyphs, EachCodePageInEachKindOfLocale) {
  using terminal::GlyphSet;
  using terminal::make_glyphs;
  {
    InLocale utf8("C.UTF-8");
    ASSERT_TRUE(utf8.set()) << "no C.UTF-8 locale";
    const terminal::Glyphs cyrillic = make_glyphs(GlyphSet::unicode, "", CodePage::cp866);
    EXPECT_EQ(cyrillic.bytes[0x84], "Д");
    EXPECT_EQ(cyrillic.bytes[0xC9], "╔");
    EXPECT_EQ(cyrillic.bytes[0x18], "↑");
    EXPECT_EQ(make_glyphs(GlyphSet::unicode, "", CodePage::cp437).bytes[0x84], "ä");
    EXPECT_EQ(make_glyphs(GlyphSet::unicode, "", CodePage::cp852).bytes[0xB5], "Á");
  }
  const struct {
    CodePage page;
    int code;
    GlyphSet set;
    std::string bytes;
    bool line;
  } cases[] = {
      {CodePage::cp866, 0x84, GlyphSet::locale, "?", false},
      {CodePage::cp866, 0xC9, GlyphSet::locale, "l", true},
      {CodePage::cp866, 0xB5, GlyphSet::locale, "u", true},
      {CodePage::cp852, 0xB5, GlyphSet::locale, "A", false},
      {CodePage::cp852, 0xAC, GlyphSet::locale, "C", false},
      {CodePage::cp852, 0xC9, GlyphSet::locale, "l", true},
      {CodePage::cp737, 0x91, GlyphSet::locale, "?", false},
      {CodePage::cp437, 0xB5, GlyphSet::locale, "u", true},
      {CodePage::cp866, 0x84, GlyphSet::ascii, "?", false},
      {CodePage::cp852, 0xAC, GlyphSet::ascii, "C", false},
      {CodePage::cp852, 0xC9, GlyphSet::ascii, "+", false},
      {CodePage::cp850, 0x9D, GlyphSet::ascii, "O", false},
  };
  InLocale c_locale("C");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << number_of(c.page) << std::hex << " code 0x" << c.code
                                    << (c.set == GlyphSet::ascii ? " ascii" : " locale"));
    const terminal::Glyphs glyphs = make_glyphs(c.set, kLinePairs, c.page);
    EXPECT_EQ(glyphs.bytes[c.code], c.bytes);
    EXPECT_EQ(glyphs.line_drawing[c.code], c.line);
  }
}

}  // namespace
}  // namespace vx
