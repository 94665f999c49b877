// How cell attributes are shown on colour and monochrome terminals.
#include <gtest/gtest.h>

#include "screen/terminal_frame.h"

namespace vx::terminal {
namespace {

CellStyle style(short fg, short bg, bool bold = false, bool blink = false, bool underline = false,
                bool reverse = false, bool blank = false) {
  CellStyle s;
  s.foreground = fg;
  s.background = bg;
  s.bold = bold;
  s.blink = blink;
  s.underline = underline;
  s.reverse = reverse;
  s.blank = blank;
  return s;
}

std::string describe(const CellStyle& s) {
  return "fg " + std::to_string(s.foreground) + " bg " + std::to_string(s.background) +
         (s.bold ? " bold" : "") + (s.blink ? " blink" : "") + (s.underline ? " underline" : "") +
         (s.reverse ? " reverse" : "") + (s.blank ? " blank" : "");
}

TEST(TerminalStyle, AttributesOnTerminalsOfEachKind) {
  constexpr bool kColour = false;
  constexpr bool kMono = true;
  const struct {
    int attribute;
    bool mono;
    int colours;
    CellStyle expected;
  } cases[] = {
      // Colour order: PC blue 1 is curses 4, red 4 is 1, cyan 3 is 6, brown 6 is 3.
      {0x07, kColour, 256, style(7, 0)},
      {0x1F, kColour, 256, style(15, 4)},
      {0x14, kColour, 256, style(1, 4)},
      {0x41, kColour, 256, style(4, 1)},
      {0x36, kColour, 256, style(3, 6)},
      {0x63, kColour, 256, style(6, 3)},
      {0x2A, kColour, 16, style(10, 2)},
      {0x70, kColour, 256, style(0, 7)},
      {0x9E, kColour, 256, style(11, 4, false, true)},
      // Eight colours: the intensity bit becomes bold.
      {0x1F, kColour, 8, style(7, 4, true)},
      {0x0C, kColour, 8, style(1, 0, true)},
      // Foreground equal to background is never shown.
      {0x00, kColour, 256, style(0, 0, false, false, false, false, true)},
      {0x77, kColour, 256, style(7, 7, false, false, false, false, true)},
      {0xC4, kColour, 256, style(1, 1, false, false, false, false, true)},
      {0x88, kColour, 256, style(8, 0, false, true)},
      // Monochrome, by choice or because the terminal has no colours: the
      // intensity bit is bold, foreground 1 underlined, and any background
      // but black reverse video.
      {0x07, kMono, 256, style(-1, -1)},
      {0x0F, kMono, 256, style(-1, -1, true)},
      {0x70, kMono, 256, style(-1, -1, false, false, false, true)},
      {0x01, kMono, 256, style(-1, -1, false, false, true)},
      {0x09, kMono, 256, style(-1, -1, true, false, true)},
      {0x87, kMono, 256, style(-1, -1, false, true)},
      {0x1F, kColour, 0, style(-1, -1, true, false, false, true)},
      {0x00, kMono, 256, style(-1, -1, false, false, false, false, true)},
      {0x77, kColour, 2, style(-1, -1, false, false, false, true, true)},
      // Colour bars of a colour data file drawn without colour: the
      // highlight (yellow on brown) and bars on blue, red, cyan stand out.
      {0x6E, kMono, 256, style(-1, -1, true, false, false, true)},
      {0x6E, kColour, 0, style(-1, -1, true, false, false, true)},
      {0x6E, kColour, -1, style(-1, -1, true, false, false, true)},
      {0x6E, kColour, 2, style(-1, -1, true, false, false, true)},
      {0x17, kMono, 256, style(-1, -1, false, false, false, true)},
      {0x4F, kColour, 0, style(-1, -1, true, false, false, true)},
      {0x30, kMono, 256, style(-1, -1, false, false, false, true)},
      {0x71, kMono, 256, style(-1, -1, false, false, true, true)},
      {0xE1, kMono, 256, style(-1, -1, false, true, true, true)},
      {0x0E, kColour, 0, style(-1, -1, true)},
      {0x06, kMono, 256, style(-1, -1)},
      // Typed blind in colour: nothing reaches a terminal without colour either.
      {0x66, kMono, 256, style(-1, -1, false, false, false, true, true)},
      {0x11, kColour, 0, style(-1, -1, false, false, false, true, true)},
      // On a colour terminal the colour bars keep their colours.
      {0x6E, kColour, 256, style(11, 3)},
      {0x6E, kColour, 8, style(3, 3, true)},
  };
  for (const auto& c : cases) {
    const CellStyle got = cell_style(static_cast<std::uint8_t>(c.attribute), c.mono, c.colours);
    EXPECT_EQ(got, c.expected) << std::hex << "attribute 0x" << c.attribute << std::dec
                               << (c.mono ? " mono" : " colour") << " colours " << c.colours
                               << ": got " << describe(got) << ", wanted " << describe(c.expected);
  }
}

}  // namespace
}  // namespace vx::terminal
