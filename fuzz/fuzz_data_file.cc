// Fuzzes the data-file reader: any bytes at all may be a velmarix.dat, since a
// file can be damaged, cut short or made by hand. Whatever it holds, the store
// read from it must be one the rest of the menu can rely on, and writing that
// store out and reading it back must settle at once.
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "store/codec.h"
#include "types/records.h"

namespace {

using vx::fuzz::ends_inside;
using vx::fuzz::entry_fields_end_inside;

void check_store(const vx::MenuStore& store) {
  FUZZ_CHECK(store.menu_count <= vx::kMaxMenus);
  // Every slot, not only those below the counts: the painter and the forms
  // read the slot after the last one too.
  for (const vx::MenuEntry& menu : store.menus) {
    FUZZ_CHECK(menu.item_count <= vx::kMaxItems);
    FUZZ_CHECK(ends_inside(menu.name));
  }
  for (const auto& row : store.items) {
    for (const vx::ProgramEntry& entry : row) FUZZ_CHECK(entry_fields_end_inside(entry));
  }
  FUZZ_CHECK(ends_inside(store.title));
  FUZZ_CHECK(ends_inside(store.program_password));
  FUZZ_CHECK(ends_inside(store.config_password));
  FUZZ_CHECK(entry_fields_end_inside(store.exit_entry));
  FUZZ_CHECK(entry_fields_end_inside(store.saver_entry));
  FUZZ_CHECK(ends_inside(store.military_time));
  FUZZ_CHECK(ends_inside(store.reset_highlight));
  // A negative delay would start the screen saver on every pass.
  FUZZ_CHECK(store.saver_seconds >= 0);
}

// The length the counts ask for: the fixed part, the menus, their entries.
std::size_t stream_size_for(const vx::MenuStore& store) {
  std::size_t size = vx::kFixedStreamSize + store.menu_count * sizeof(vx::MenuEntry);
  for (int m = 0; m < store.menu_count; ++m) {
    size += store.menus[m].item_count * sizeof(vx::ProgramEntry);
  }
  return size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const vx::Bytes file(data, data + size);
  vx::MenuStore store = vx::default_store(vx::kColourDefaults);
  vx::decode_store(store, vx::collapse_newlines(file));
  check_store(store);

  const vx::Bytes first = vx::encode_store(store);
  FUZZ_CHECK(first.size() == stream_size_for(store));
  vx::MenuStore again = vx::default_store(vx::kColourDefaults);
  vx::decode_store(again, first);
  check_store(again);
  FUZZ_CHECK(vx::encode_store(again) == first);
  // What the menu writes to disk reads back as the same stream.
  FUZZ_CHECK(vx::collapse_newlines(vx::expand_newlines(first)) == first);
  return 0;
}
