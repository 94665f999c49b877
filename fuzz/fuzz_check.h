// What the fuzz targets share: the check that stops a run when a property is
// broken, and the field and file checks more than one target makes.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "store/codec.h"
#include "types/records.h"

// libFuzzer takes an abort as a crash and keeps the input that caused it; the
// message names the property, since the stack alone shows only where.
#define FUZZ_CHECK(condition)                                                               \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (0)

namespace vx::fuzz {

// Every reader of the store treats a text field as a C string, so each one
// must end inside its own width.
template <std::size_t N>
bool ends_inside(const char (&field)[N]) {
  return std::memchr(field, '\0', N) != nullptr;
}

inline bool entry_fields_end_inside(const ProgramEntry& e) {
  return ends_inside(e.name) && ends_inside(e.drive) && ends_inside(e.directory) &&
         ends_inside(e.execute) && ends_inside(e.protected_) && ends_inside(e.return_to_menu) &&
         ends_inside(e.pause) && ends_inside(e.arguments);
}

// The offset of the menu count in the record stream, and of a menu's entry
// count: the last byte of the fixed part, and byte 30 of a menu record.
constexpr std::size_t kMenuCountOffset = kFixedStreamSize - 1;
constexpr std::size_t kItemCountOffset = 30;

// A data file the menu wrote must be exactly the encoding of a store that
// keeps the slot invariant: counts within the slots as stored (a count of 17
// would be clamped by a reader, hiding it), every line feed written as CR LF,
// and no bytes beyond the records the counts name. The writer emits the
// entries of every menu slot by that slot's count, so a menu slot past the
// menu count left with a count of its own shows up here as records that a
// fresh read does not give back. Returns the reason it is not, or "".
inline std::string misfit_of_written_file(const Bytes& file) {
  const Bytes stream = collapse_newlines(file);
  if (expand_newlines(stream) != file) return "a line feed not written as CR LF";
  if (stream.size() < kFixedStreamSize) return "shorter than the fixed records";
  const int menus = stream[kMenuCountOffset];
  if (menus > kMaxMenus) return "menu count above 16";
  for (int m = 0; m < menus; ++m) {
    const std::size_t at = kFixedStreamSize + m * sizeof(MenuEntry) + kItemCountOffset;
    if (at >= stream.size()) return "shorter than its menu records";
    if (stream[at] > kMaxItems) return "entry count above 16";
  }
  MenuStore store = default_store(kColourDefaults);
  decode_store(store, stream);
  if (encode_store(store) != stream) return "not the encoding of what it decodes to";
  return "";
}

}  // namespace vx::fuzz
