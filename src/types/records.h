// The persisted records: a program entry, a menu, and the store that holds
// every setting and all menus. Plain fixed-size values; text fields end with a
// NUL inside the field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "types/cell.h"

namespace vx {

// Slots: a store holds up to 16 menus, a menu up to 16 entries.
constexpr int kMaxMenus = 16;
constexpr int kMaxItems = 16;

struct ProgramEntry {
  char name[30];
  char drive[2];
  char directory[32];
  char execute[32];
  char protected_[2];  // `protected` is a C++ keyword
  char return_to_menu[2];
  char pause[2];
  char arguments[2];
};
static_assert(sizeof(ProgramEntry) == 104, "ProgramEntry is 104 bytes on disk");

struct MenuEntry {
  char name[30];
  std::uint8_t item_count;
  std::uint8_t spare;
};
static_assert(sizeof(MenuEntry) == 32, "MenuEntry is 32 bytes on disk");

struct MenuStore {
  char title[64];
  CellWord text_colour;
  CellWord frame_colour;
  CellWord item_colour;
  CellWord highlight_colour;
  char program_password[16];
  char config_password[16];
  ProgramEntry exit_entry;
  ProgramEntry saver_entry;
  std::int16_t saver_seconds;
  char military_time[2];
  char reset_highlight[2];
  std::uint8_t menu_count;
  MenuEntry menus[kMaxMenus];
  ProgramEntry items[kMaxMenus][kMaxItems];
};

// The four colour words of a display kind.
struct Colours {
  CellWord text, frame, item, highlight;
};
constexpr Colours kColourDefaults{0x0700, 0x0600, 0x0F00, 0x6E00};
constexpr Colours kMonoDefaults{0x0700, 0x0F00, 0x0F00, 0x7000};

void set_colours(MenuStore& store, const Colours& colours);

// The built-in store: default title, Exit to Dos and Screen Saver entries,
// no menus, and the given colours.
MenuStore default_store(const Colours& colours);

// A program entry that a set-up program offers in its sample menus: not
// protected, returning to the menu, run from the root of its drive.
struct SampleEntry {
  const char* name;
  const char* execute;
  bool pause;
  bool arguments;
};

// Adds a menu of sample entries, when the store has room for one; entries
// beyond a menu's room are left out. `drive` is a lower-case letter.
void add_sample_menu(MenuStore& store, const char* name, std::span<const SampleEntry> entries,
                     char drive);

// A flag means yes when its character is 'Y' or 'y'.
inline bool flag_yes(const char* flag) {
  return flag[0] == 'Y' || flag[0] == 'y';
}
// return_to_menu means yes unless its character is 'N' or 'n'.
inline bool returns_to_menu(const ProgramEntry& entry) {
  return entry.return_to_menu[0] != 'N' && entry.return_to_menu[0] != 'n';
}
inline bool named(const char* name) {
  return name[0] != '\0';
}

// Copies a text into a fixed field, cutting it to fit and zeroing the rest.
template <std::size_t N>
void set_text(char (&field)[N], const char* text) {
  std::size_t i = 0;
  for (; i + 1 < N && text[i] != '\0'; ++i) field[i] = text[i];
  for (; i < N; ++i) field[i] = '\0';
}

}  // namespace vx
