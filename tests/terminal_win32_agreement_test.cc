// The Windows console reads a monochrome attribute as the terminal does:
// the same bytes are bright, underlined, reverse or blank on both.
#include <gtest/gtest.h>

#include "screen/terminal_frame.h"
#include "screen/win32_mapping.h"

namespace vx {
namespace {

TEST(TerminalWin32Agreement, MonochromeReadingOfEveryAttribute) {
  for (int attribute = 0; attribute < 256; ++attribute) {
    const terminal::CellStyle style =
        terminal::cell_style(static_cast<std::uint8_t>(attribute), true, 256);
    const auto word = static_cast<CellWord>(attribute << 8 | 'A');
    const win32::ConsoleCell cell = win32::console_cell(word, true);
    const std::uint16_t colours = cell.attributes & 0xFF;
    const bool reverse = (colours & win32::kBackgroundMask) != 0;
    const bool bright = (reverse ? colours >> 4 : colours) == 0x0F;
    SCOPED_TRACE("attribute " + std::to_string(attribute));
    EXPECT_EQ(cell.character == u' ', style.blank);
    EXPECT_EQ(reverse, style.reverse);
    EXPECT_EQ(bright, style.bold);
    EXPECT_EQ((cell.attributes & win32::kUnderscore) != 0, style.underline);
  }
}

}  // namespace
}  // namespace vx
