// Colour configuration.
#include "config/colour_config.h"

#include "screen/painter.h"
#include "types/keys.h"

namespace vx {

// Steps bits 12-14, wrapping 7 to 0. The sum may carry into bit 15, so that bit is taken from the
// old word: 0x7F41 becomes 0x0F41.
CellWord background_step(CellWord w) {
  return static_cast<CellWord>(((w + 0x1000) & 0x7000) | (w & 0x8FFF));
}

// Same scheme for bits 8-11: 0x1F41 becomes 0x1041, the carry out of 15 masked off before it can
// reach the background.
CellWord foreground_step(CellWord w) {
  return static_cast<CellWord>(((w + 0x0100) & 0x0F00) | (w & 0xF0FF));
}

// Flips all three background bits, so 0 and 7 swap, and another value such as 1 alternates with
// its complement 6.
CellWord background_toggle(CellWord w) {
  return static_cast<CellWord>(w ^ 0x7000);
}

// The caller XORs the result into the word. Only the low three foreground bits select the mask, so
// 7 and 15 share 0x0F00: 7 becomes 8, 15 becomes 0.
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
  // Function key codes lie 0x100 apart with a zero low byte; the last test rejects codes that fall
  // between two of them.
  if (key < key::kF1 || key > key::kF8 || (key & 0xFF) != 0) return false;
  // Two keys per word, background first: F4 gives index 3, hence words[1], the frame, and its
  // foreground.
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

namespace {

// The keys of apply_colour_key as a table: the colour words across, the
// part of each word down. Each line starts in console column 12, which
// centres the widest in the status area.
constexpr const char* kColourKeyTable[] = {
    "            Text   Frame   Menus and entries   Highlight",
    "Background   F1     F3            F5              F7",
    "Foreground   F2     F4            F6              F8",
    "F9 for the default colors; ESC keeps these colors.",
};
constexpr int kColourKeyTableX = 12;

}  // namespace

void show_colour_help(Console& console, const MenuStore& store, FieldKeys keys) {
  if (keys == FieldKeys::classic) {
    show_prompt(console, store, 8, 22,
                "Use F1-F8 to configure colors, F9 for defaults, ESC when done.");
    return;
  }
  clear_status_area(console, store);
  int y = 21;
  for (const char* line : kColourKeyTable)
    write_status(console, store, kColourKeyTableX, y++, line);
}

void configure_colours(Console& console, MenuStore& store, bool mono, FieldKeys keys) {
  for (;;) {
    fill_screen(console, store);
    draw_frame(console, store);
    show_colour_help(console, store, keys);
    draw_lists(console, store, 0, 0,
               keys == FieldKeys::extended ? ProtectedMark::shown : ProtectedMark::hidden);
    KeyCode k = console.read_key();
    // Keys change the store directly, so leaving here keeps every colour set so far.
    if (k == key::kEsc) return;
    if (keys == FieldKeys::extended && k == key::kCtrlL) {
      console.repaint_all();
    } else if (!apply_colour_key(store, mono, k)) {
      console.put_char(kBell);
    }
  }
}

}  // namespace vx
