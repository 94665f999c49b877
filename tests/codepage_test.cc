// The code page 437 table in both directions.
#include "types/codepage.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vx
