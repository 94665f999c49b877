// In-process costs of the screen and the data file: one idle tick, one full
// repaint, and coding a full store.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "screen/console.h"
#include "screen/headless_backend.h"
#include "screen/painter.h"
#include "shell/clock.h"
#include "store/codec.h"
#include "types/records.h"

namespace {

// A store with every menu and entry slot in use and long names, so that
// every row of both columns prints text.
vx::MenuStore full_store() {
  vx::MenuStore store = vx::default_store(vx::kColourDefaults);
  store.menu_count = vx::kMaxMenus;
  char text[40];
  for (int m = 0; m < vx::kMaxMenus; ++m) {
    std::snprintf(text, sizeof text, "Menu number %02d with a long name", m);
    vx::set_text(store.menus[m].name, text);
    store.menus[m].item_count = vx::kMaxItems;
    for (int k = 0; k < vx::kMaxItems; ++k) {
      vx::ProgramEntry& entry = store.items[m][k];
      std::snprintf(text, sizeof text, "Entry %02d of menu %02d, long name", k, m);
      vx::set_text(entry.name, text);
      vx::set_text(entry.drive, "c");
      vx::set_text(entry.directory, "usr\\local\\share\\programs");
      std::snprintf(text, sizeof text, "program-%02d-%02d --option", m, k);
      vx::set_text(entry.execute, text);
      vx::set_text(entry.protected_, "n");
      vx::set_text(entry.return_to_menu, "y");
      vx::set_text(entry.pause, "n");
      vx::set_text(entry.arguments, "n");
    }
  }
  return store;
}

// What the menu does once a second while no key comes: redraw the clock
// line, then show the grid and wait for the next second (which the headless
// clock passes at once).
void BM_IdleTick(benchmark::State& state) {
  vx::HeadlessBackend backend(1767225600);
  backend.push_seconds(1 << 30);
  vx::Console console(backend);
  console.set_video_mode(vx::kColourMode);
  const vx::MenuStore store = full_store();
  for (auto _ : state) {
    vx::show_clock(console, store, console.now());
    console.wait_key_or_tick();
  }
  benchmark::DoNotOptimize(console.grid());
}
BENCHMARK(BM_IdleTick);

// The whole screen as start-up and the colour screen draw it.
void BM_FullRepaint(benchmark::State& state) {
  vx::HeadlessBackend backend;
  vx::Console console(backend);
  console.set_video_mode(vx::kColourMode);
  const vx::MenuStore store = full_store();
  for (auto _ : state) {
    vx::fill_screen(console, store);
    vx::draw_frame(console, store);
    vx::show_status(console, store);
    vx::draw_lists(console, store, 7, 3);
    benchmark::DoNotOptimize(console.grid());
  }
}
BENCHMARK(BM_FullRepaint);

void BM_EncodeStore(benchmark::State& state) {
  const vx::MenuStore store = full_store();
  std::size_t bytes = 0;
  for (auto _ : state) {
    vx::Bytes stream = vx::encode_store(store);
    bytes = stream.size();
    benchmark::DoNotOptimize(stream.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_EncodeStore);

void BM_DecodeStore(benchmark::State& state) {
  const vx::Bytes stream = vx::encode_store(full_store());
  vx::MenuStore store = vx::default_store(vx::kColourDefaults);
  for (auto _ : state) {
    vx::decode_store(store, stream);
    benchmark::DoNotOptimize(&store);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_DecodeStore);

}  // namespace

BENCHMARK_MAIN();
