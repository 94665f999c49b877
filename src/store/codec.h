// The data file's format: the store (a MenuStore, see types/records.h) as a
// record stream of fixed fields, with every line-feed byte stored as CR LF.
// No header, no checksum, no end marker. Bytes only: reading and writing the
// file itself is DataFile's (store/data_file.h).
#pragma once

#include <cstddef>

#include "types/cell.h"
#include "types/records.h"

namespace vx {

constexpr const char* kDataFileName = "velmarix.dat";
// Length of the record stream before the menus.
constexpr std::size_t kFixedStreamSize = 319;

// The record stream of a store, before newline expansion.
Bytes encode_store(const MenuStore& store);
// Reads a record stream into the store in place. Where the stream ends, the
// field being read keeps the rest of its old bytes and later fields keep
// their values. Counts above 16 are clamped and the surplus records skipped.
// False when the stream ended before the last field its counts call for.
bool decode_store(MenuStore& store, const Bytes& stream);

// Every 0x0A becomes 0x0D 0x0A; nothing else changes.
Bytes expand_newlines(const Bytes& stream);
// Undoes expand_newlines: 0x0D followed by 0x0A gives 0x0A.
Bytes collapse_newlines(const Bytes& file);

// The longest data file any counts can ask for, every byte expanded; reading
// stops one byte beyond, which is enough to tell that a file is longer.
std::size_t longest_data_file();

}  // namespace vx
