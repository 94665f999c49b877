// The two values every layer passes around: a screen cell and a key.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vx {

// A screen cell: attribute in the high byte, code page 437 character in the low byte.
using CellWord = std::uint16_t;
// A key: a character code 1-255, or an extended key's scan code shifted left by 8.
using KeyCode = std::uint16_t;

// Raw file contents.
using Bytes = std::vector<unsigned char>;

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
using Grid = std::array<CellWord, kScreenRows * kScreenColumns>;

// A blank in light grey on black: what a cleared screen holds.
constexpr CellWord kBlankCell = 0x0720;
// The byte that rings the bell when written to the console.
constexpr std::uint8_t kBell = 0x07;

// The attribute byte of a cell or colour word.
constexpr std::uint8_t attribute_of(CellWord word) {
  return static_cast<std::uint8_t>(word >> 8);
}

}  // namespace vx
