// The code page 437 table in both directions, and the national code pages
// built on it.
#include "types/codepage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

namespace vx {
namespace {

TEST(Codepage, AnchorGlyphs) {
  const struct {
    unsigned char code;
    char32_t glyph;
  } anchors[] = {
      {0x00, U' '}, {0x01, U'☺'},      {0x07, U'•'}, {0x18, U'↑'}, {0x19, U'↓'}, {0x1A, U'→'},
      {0x1B, U'←'}, {0x20, U' '},      {0x41, U'A'}, {0x7E, U'~'}, {0x7F, U'⌂'}, {0x80, U'Ç'},
      {0x82, U'é'}, {0x9E, U'₧'},      {0xB0, U'░'}, {0xB3, U'│'}, {0xB9, U'╣'}, {0xBA, U'║'},
      {0xBB, U'╗'}, {0xBC, U'╝'},      {0xC4, U'─'}, {0xC8, U'╚'}, {0xC9, U'╔'}, {0xCA, U'╩'},
      {0xCB, U'╦'}, {0xCC, U'╠'},      {0xCD, U'═'}, {0xDB, U'█'}, {0xE1, U'ß'}, {0xE3, U'π'},
      {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (const auto& a : anchors) {
    EXPECT_EQ(cp437_to_unicode(a.code), a.glyph) << std::hex << int{a.code};
  }
}

TEST(Codepage, EveryCharacterRoundTripsAndOnlyTheBlankRepeats) {
  std::map<char32_t, int> seen;
  for (int code = 0; code < 256; ++code) {
    const char32_t glyph = cp437_to_unicode(static_cast<unsigned char>(code));
    EXPECT_GE(glyph, U' ') << "control character drawn for " << code;
    ++seen[glyph];
    if (code == 0) continue;  // shares its blank with 0x20
    EXPECT_EQ(unicode_to_cp437(glyph), code) << std::hex << code;
  }
  EXPECT_EQ(seen[U' '], 2);
  EXPECT_EQ(seen.size(), 255u);
}

TEST(Codepage, CharactersOutsideTheCodePageAreAbsent) {
  for (char32_t c : {U'\0', U'\x01', U'\x1B', U'€', U'ő', U'\u2603', U'\U0001F600'}) {
    EXPECT_EQ(unicode_to_cp437(c), -1) << static_cast<unsigned>(c);
  }
}

// Every letter that a search finds by another: by its base letter, or by
// its lower case where the code page has no base for it; every other
// character only by itself.
TEST(Codepage, FoldForSearching) {
  const std::u32string from =
      U"ABCDEFGHIJKLMNOPQRSTUVWXYZ"
      U"ÇüéâäàåçêëèïîìÄÅÉÆôöòûùÿÖÜáíóúñÑΣΦ";
  const std::u32string to =
      U"abcdefghijklmnopqrstuvwxyz"
      U"cueaaaaceeeiiiaaeæooouuyouaiounnσφ";
  ASSERT_EQ(from.size(), to.size());
  std::map<int, int> folds;
  for (std::size_t i = 0; i < from.size(); ++i) {
    folds[unicode_to_cp437(from[i])] = unicode_to_cp437(to[i]);
  }
  for (int code = 0; code < 256; ++code) {
    const auto it = folds.find(code);
    const int want = it != folds.end() ? it->second : code;
    EXPECT_EQ(fold_cp437(static_cast<unsigned char>(code)), want)
        << std::hex << code << " "
        << static_cast<unsigned>(cp437_to_unicode(static_cast<unsigned char>(code)));
  }
}

constexpr CodePage kNational[] = {CodePage::cp737, CodePage::cp850, CodePage::cp852,
                                  CodePage::cp866};

TEST(CodePages, KnownByTheirNumbersAlone) {
  for (CodePage page : kNational) EXPECT_EQ(code_page_numbered(number_of(page)), page);
  EXPECT_EQ(code_page_numbered(437), CodePage::cp437);
  for (long other : {0L, 1L, 865L, 1252L, -437L}) EXPECT_FALSE(code_page_numbered(other)) << other;
}

// ASCII and code page 437's glyphs in the control range, where the screen
// draws its arrows; above that, every code its own glyph, found again by
// it, and none of them a control of any terminal.
TEST(CodePages, NationalPagesKeepTheLowerHalfAndRoundTrip) {
  for (CodePage page : kNational) {
    SCOPED_TRACE(number_of(page));
    std::map<char32_t, int> seen;
    for (int code = 0; code < 256; ++code) {
      const auto byte = static_cast<unsigned char>(code);
      const char32_t glyph = glyph_of(page, byte);
      if (code < 0x80) {
        EXPECT_EQ(glyph, cp437_to_unicode(byte)) << code;
      }
      EXPECT_TRUE(glyph >= 0xA0 || (glyph >= 0x20 && glyph < 0x7F) || code < 0x80)
          << std::hex << "code 0x" << code << " U+" << static_cast<std::uint32_t>(glyph);
      ++seen[glyph];
      // A glyph of the control range that the upper half holds too is
      // found there, where it is a character that can be typed.
      const int found = code_of(page, glyph);
      if (code >= 0x20) {
        EXPECT_EQ(found, code) << std::hex << code;
      } else if (code > 0 && found != code) {
        EXPECT_GE(found, 0x80) << std::hex << code;
        EXPECT_EQ(glyph_of(page, static_cast<unsigned char>(found)), glyph);
      }
    }
    // Only the blank of 0 and those glyphs come twice.
    int twice = 0;
    for (const auto& [glyph, count] : seen) twice += count - 1;
    EXPECT_EQ(twice, 1 + (page == CodePage::cp850 ? 2 : page == CodePage::cp852 ? 1 : 0));
    EXPECT_EQ(code_of(page, U'\U0001F600'), -1);
  }
  EXPECT_EQ(code_of(CodePage::cp850, U'§'), 0xF5);
  EXPECT_EQ(code_of(CodePage::cp866, U'Д'), 0x84);
  EXPECT_EQ(code_of(CodePage::cp437, U'Д'), -1);
  EXPECT_EQ(code_of(CodePage::cp852, U'č'), 0x9F);
}

// What a form takes, a search folds and a terminal without the glyph shows,
// by a few letters of each page and the frame's lines.
TEST(CodePages, LettersFoldsAndStandIns) {
  const struct {
    CodePage page;
    char32_t glyph;
    bool letter;
    char32_t folded;  // the glyph it folds to
    char stand_in;
  } cases[] = {
      {CodePage::cp866, U'Д', true, U'д', '?'},
      {CodePage::cp866, U'д', true, U'д', '?'},
      {CodePage::cp866, U'Ё', true, U'ё', '?'},
      {CodePage::cp866, U'№', false, U'№', '?'},
      {CodePage::cp852, U'Č', true, U'c', 'C'},
      {CodePage::cp852, U'ł', true, U'l', 'l'},
      {CodePage::cp852, U'Ż', true, U'z', 'Z'},
      {CodePage::cp852, U'ß', true, U'ß', '?'},
      {CodePage::cp850, U'Ø', true, U'o', 'O'},
      {CodePage::cp850, U'É', true, U'e', 'E'},
      {CodePage::cp850, U'®', false, U'®', '?'},
      {CodePage::cp737, U'Σ', true, U'σ', '?'},
      {CodePage::cp737, U'Ά', true, U'ά', '?'},
      {CodePage::cp737, U'ώ', true, U'ώ', '?'},
      // Code page 437 takes no letter beyond ASCII into a form.
      {CodePage::cp437, U'é', false, U'e', '?'},
      {CodePage::cp437, U'Σ', false, U'σ', '?'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << number_of(c.page) << " U+" << std::hex << static_cast<std::uint32_t>(c.glyph));
    const int code = code_of(c.page, c.glyph);
    ASSERT_GE(code, 0x80);
    const auto byte = static_cast<unsigned char>(code);
    EXPECT_EQ(national_letter(c.page, byte), c.letter);
    EXPECT_EQ(fold_of(c.page, byte), code_of(c.page, c.folded));
    EXPECT_EQ(ascii_of(c.page, byte), c.stand_in);
  }
  // The frame's lines are lines in every page, and no letters.
  for (CodePage page :
       {CodePage::cp437, CodePage::cp737, CodePage::cp850, CodePage::cp852, CodePage::cp866}) {
    for (unsigned char line : {0xC9, 0xCD, 0xBB, 0xBA, 0xCC, 0xB9, 0xC8, 0xBC, 0xCB, 0xCA}) {
      EXPECT_EQ(glyph_of(page, line), cp437_to_unicode(line)) << number_of(page);
      EXPECT_EQ(ascii_of(page, line), cp437_ascii(line));
      EXPECT_FALSE(national_letter(page, line));
      EXPECT_EQ(fold_of(page, line), line);
    }
    for (int code = 0; code < 0x80; ++code) {
      const auto byte = static_cast<unsigned char>(code);
      EXPECT_EQ(fold_of(page, byte), fold_cp437(byte));
      EXPECT_FALSE(national_letter(page, byte));
    }
  }
  for (int code = 0; code < 256; ++code) {
    const auto byte = static_cast<unsigned char>(code);
    EXPECT_EQ(fold_of(CodePage::cp437, byte), fold_cp437(byte));
    EXPECT_EQ(ascii_of(CodePage::cp437, byte), cp437_ascii(byte));
  }
}

}  // namespace
}  // namespace vx
