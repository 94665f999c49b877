// The data file: the store as a record stream of fixed fields, with every
// line-feed byte stored as CR LF. No header, no checksum, no end marker.
// Nothing here talks to the user: results carry their cause, and the caller
// shows what needs showing.
#pragma once

#include "store/replace_file.h"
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
void decode_store(MenuStore& store, const Bytes& stream);

// Every 0x0A becomes 0x0D 0x0A; nothing else changes.
Bytes expand_newlines(const Bytes& stream);
// Undoes expand_newlines: 0x0D followed by 0x0A gives 0x0A.
Bytes collapse_newlines(const Bytes& file);

// Reads the file into the store. False when it cannot be read; the store
// then keeps its values. (A run of the menu reads through DataFile, which
// also remembers what it read.)
bool load_store(MenuStore& store, const char* file_name);
// Writes the store to the file, a new one of mode 0600 or an existing one
// keeping its mode; on failure the old file stays whole.
WriteOutcome save_store(const MenuStore& store, const char* file_name);
}  // namespace vx
