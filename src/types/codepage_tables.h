// The upper halves of the national code pages, which tools/gen_codepages
// makes from iconv's tables (codepage_tables.cc): for codepage.cc alone, and
// for the test that checks them against iconv.
#pragma once

#include <array>

namespace vx {

constexpr int kNationalPages = 4;

struct UpperHalf {
  int number;
  // The code point of each byte 0x80-0xFF.
  std::array<char32_t, 128> glyphs;
  // Per byte: the ASCII base letter of a Latin letter with a mark ('e' for
  // e-acute), '*' for any other letter, '-' for what is no letter.
  char kinds[128 + 1];
};

// Code pages 737, 850, 852 and 866, in that order.
extern const std::array<UpperHalf, kNationalPages> kUpperHalves;

}  // namespace vx
