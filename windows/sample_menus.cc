// The Windows sample menus.
#include "windows/sample_menus.h"

#include <cstring>
#include <initializer_list>
#include <iterator>

namespace vx {

namespace {

// The entries member only refers to its array of SampleEntry. That array lives as long as kMenus
// does, but a SampleMenu built from a braced list inside a function must not outlive that
// function's list.
struct SampleMenu {
  const char* name;
  std::initializer_list<SampleEntry> entries;
};

// "&" runs the second command after the first; the quotes keep a profile
// folder with blanks in its name one word.
constexpr SampleMenu kMenus[] = {
    {"Files",
     {
         {"Your files", "cd /d \"%USERPROFILE%\"&dir /p", true, false},
         {"Files of a folder you name", "dir /p", true, true},
         {"Show a text file", "more", true, true},
     }},
    {"Editors",
     {
         {"Notepad", "cd /d \"%USERPROFILE%\"&notepad", false, false},
         {"Notepad, ask for a file", "cd /d \"%USERPROFILE%\"&notepad", false, true},
     }},
    {"System",
     {
         {"Windows version", "ver", true, false},
         {"Date and time", "echo %DATE% %TIME%", true, false},
         {"Running programs", "tasklist | more", true, false},
         {"Network settings", "ipconfig | more", true, false},
     }},
    {"Shell",
     {
         {"Command prompt (exit returns)", "cd /d \"%USERPROFILE%\"&cmd", false, false},
     }},
};

// Counts by hand so it can run at compile time. The strict comparison keeps one byte for the
// closing zero: a field of 4 takes "ver" (length 3) but not "more" (length 4).
constexpr bool fits(const char* text, std::size_t field) {
  std::size_t length = 0;
  while (text[length] != '\0') ++length;
  return length < field;
}

// set_text would cut a text that is too long without a word.
constexpr bool all_fit() {
  for (const SampleMenu& menu : kMenus) {
    // The limits come from the record fields themselves, so shrinking a field in MenuEntry or
    // ProgramEntry stops the build here if a sample text no longer fits.
    if (!fits(menu.name, sizeof(MenuEntry::name)) || menu.entries.size() > kMaxItems) return false;
    for (const SampleEntry& entry : menu.entries) {
      if (!fits(entry.name, sizeof(ProgramEntry::name)) ||
          !fits(entry.execute, sizeof(ProgramEntry::execute))) {
        return false;
      }
    }
  }
  return true;
}
static_assert(all_fit(), "a sample name or command is longer than its field");
static_assert(std::size(kMenus) <= kMaxMenus, "more sample menus than a store holds");

}  // namespace

MenuStore windows_sample_store(char system_drive) {
  // Starts with the colour defaults in every case; for --mono, VXSETUP sets the monochrome colours
  // on the returned store before saving it.
  MenuStore store = default_store(kColourDefaults);
  for (const SampleMenu& menu : kMenus) {
    // Menus are added in table order, each with its entries as a start and a count, 3 for Files.
    add_sample_menu(store, menu.name, {menu.entries.begin(), menu.entries.size()}, system_drive);
  }
  return store;
}

}  // namespace vx
