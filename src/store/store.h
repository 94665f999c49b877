// The data file: the store as a record stream of fixed fields, with every
// line-feed byte stored as CR LF. No header, no checksum, no end marker.
#pragma once

#include <vector>

#include "screen/console.h"
#include "store/records.h"

namespace vx {

using Bytes = std::vector<unsigned char>;

constexpr const char* kDataFileName = "velmarix.dat";
// Length of the record stream before the menus.
constexpr std::size_t kFixedStreamSize = 319;

// The record stream of a store, before newline expansion.
Bytes encode_store(const MenuStore& store);
// Reads a record stream into the store in place. Where the stream ends, the
// field being read keeps the rest of its old bytes and later fields keep
// their values. Counts above 16 are clamped and the surplus records skipped.
void decode_store(MenuStore& store, const Bytes& stream);

// Every 0x0A becomes 0x0D 0x0A; nothing else changes.
Bytes expand_newlines(const Bytes& stream);
// Undoes expand_newlines: 0x0D followed by 0x0A gives 0x0A.
Bytes collapse_newlines(const Bytes& file);

// Reads the file into the store. False when it cannot be opened; the store
// then keeps its values.
bool load_store(MenuStore& store, const char* file_name);
// Writes the store to the file. On failure the message goes to the console
// at the cursor and one key is awaited; the old file stays whole.
bool save_store(Console& console, const MenuStore& store, const char* file_name);

}  // namespace vx
