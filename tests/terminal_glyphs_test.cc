// The ASCII characters drawn where a terminal cannot show a code page 437
// glyph (VELMARIX_ASCII, or a locale without it), checked against the glyph
// table itself.
#include <gtest/gtest.h>

#include <cstdint>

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

}  // namespace
}  // namespace vx
