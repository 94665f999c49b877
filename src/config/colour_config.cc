// Colour configuration.
#include "config/colour_config.h"

#include "screen/keys.h"
#include "screen/painter.h"

namespace vx {

CellWord background_step(CellWord w) {
  return static_cast<CellWord>(((w + 0x1000) & 0x7000) | (w & 0x8FFF));
}

CellWord foreground_step(CellWord w) {
  return static_cast<CellWord>(((w + 0x0100) & 0x0F00) | (w & 0xF0FF));
}

CellWord background_toggle(CellWord w) {
  return static_cast<CellWord>(w ^ 0x7000);
}

CellWord mono_step(CellWord w) {
  switch ((w >> 8) & 0x7) {
    case 0:
      return 0x0100;
    case 1:
      return 0x0600;
    case 7:
      return 0x0F00;
    default:
      // Foregrounds 2-6 come only from a colour display's data file: step to
      // the normal foreground 7, which rejoins the cycle.
      return static_cast<CellWord>((w & 0x0F00) ^ 0x0700);
  }
}

bool apply_colour_key(MenuStore& store, bool mono, KeyCode key) {
  CellWord* words[] = {&store.text_colour, &store.frame_colour, &store.item_colour,
                       &store.highlight_colour};
  if (key == key::kF9) {
    set_colours(store, mono ? kMonoDefaults : kColourDefaults);
    return true;
  }
  if (key < key::kF1 || key > key::kF8 || (key & 0xFF) != 0) return false;
  int index = (key - key::kF1) >> 8;
  CellWord& w = *words[index / 2];
  bool background = index % 2 == 0;
  if (mono) {
    w = background ? background_toggle(w) : static_cast<CellWord>(w ^ mono_step(w));
  } else {
    w = background ? background_step(w) : foreground_step(w);
  }
  return true;
}

void show_colour_help(App& app) {
  clear_status_area(app.console, app.store);
  app.console.set_text_attribute(attribute_of(app.store.text_colour));
  app.console.move_cursor(8, 22);
  app.console.put_text("Use F1-F8 to configure colors, F9 for defaults, ESC when done.");
}

void configure_colours(App& app) {
  for (;;) {
    fill_screen(app.console, app.store);
    draw_frame(app.console, app.store);
    show_colour_help(app);
    draw_lists(app.console, app.store, 0, 0);
    KeyCode k = app.console.read_key();
    if (k == key::kEsc) return;
    if (!apply_colour_key(app.store, app.mono, k)) app.console.put_char(7);
  }
}

}  // namespace vx
