// The code page tables against glibc's iconv(3), the source that
// tools/gen_codepages made the national ones from, and that code page 437's
// table was typed to agree with: every code outside the control range,
// where all of them show code page 437's glyphs instead of controls.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>

#include "types/codepage.h"

namespace vx {
namespace {

// The code point iconv gives one byte of the code page `name`, or 0.
char32_t iconv_glyph(iconv_t converter, unsigned char byte) {
  char in[1] = {static_cast<char>(byte)};
  unsigned char out[4] = {};
  char* in_at = in;
  auto* out_at = reinterpret_cast<char*>(out);
  std::size_t in_left = 1, out_left = sizeof out;
  if (iconv(converter, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1)) {
    return 0;
  }
  return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

TEST(CodePageTables, EveryCodeOutsideTheControlRangeIsIconvs) {
  const struct {
    CodePage page;
    const char* name;
  } pages[] = {{CodePage::cp437, "CP437"},
               {CodePage::cp737, "CP737"},
               {CodePage::cp850, "CP850"},
               {CodePage::cp852, "CP852"},
               {CodePage::cp866, "CP866"}};
  for (const auto& p : pages) {
    SCOPED_TRACE(p.name);
    const iconv_t converter = iconv_open("UTF-32LE", p.name);
    ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1)) << "iconv has no " << p.name;
    for (int code = 0x20; code < 0x100; ++code) {
      if (code == 0x7F) continue;
      const auto byte = static_cast<unsigned char>(code);
      const char32_t want = iconv_glyph(converter, byte);
      EXPECT_EQ(static_cast<std::uint32_t>(glyph_of(p.page, byte)), want)
          << std::hex << "code 0x" << code;
      if (p.page == CodePage::cp437) {
        EXPECT_EQ(static_cast<std::uint32_t>(cp437_to_unicode(byte)), want)
            << std::hex << "code 0x" << code;
      }
    }
    iconv_close(converter);
  }
}

}  // namespace
}  // namespace vx
