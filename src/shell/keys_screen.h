// The keys screen, F1 with the extended keys: the keys of the lists, the
// find line, the forms, the colours and the configuration, and what each
// does, over the whole screen until a key is pressed. man/velmarix.1 holds
// the same text.
#pragma once

#include <span>

#include "screen/console.h"
#include "types/records.h"

namespace vx {

// One line of the screen: keys and what they do, or a heading (what is
// nullptr).
struct KeysLine {
  const char* keys;
  const char* what;
};

// The lines, from the screen's third row: a heading from column 4 (1-based),
// keys from column 6 and what they do from column 25.
std::span<const KeysLine> keys_screen_lines();

// Written into the top and the bottom of the frame.
constexpr const char* kKeysScreenTitle = " Keys of the menu ";
constexpr const char* kKeysScreenFooter = " Any key returns to the menu ";

// Shows the screen in the store's colours and waits for a key; then puts
// back every cell, the cursor and the attribute as they were.
void show_keys_screen(Console& console, const MenuStore& store);

}  // namespace vx
