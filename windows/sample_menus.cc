// The Windows sample menus.
#include "windows/sample_menus.h"

#include <cstring>
#include <initializer_list>
#include <iterator>

namespace vx {

namespace {

struct SampleEntry {
  const char* name;
  const char* execute;
  bool pause;
  bool arguments;
};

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

constexpr bool fits(const char* text, std::size_t field) {
  std::size_t length = 0;
  while (text[length] != '\0') ++length;
  return length < field;
}

// set_text would cut a text that is too long without a word.
constexpr bool all_fit() {
  for (const SampleMenu& menu : kMenus) {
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

ProgramEntry make_entry(const SampleEntry& sample, char drive) {
  ProgramEntry entry;
  std::memset(&entry, 0, sizeof entry);
  set_text(entry.name, sample.name);
  const char drive_text[] = {drive, '\0'};
  set_text(entry.drive, drive_text);
  set_text(entry.execute, sample.execute);
  set_text(entry.protected_, "n");
  set_text(entry.return_to_menu, "y");
  set_text(entry.pause, sample.pause ? "y" : "n");
  set_text(entry.arguments, sample.arguments ? "y" : "n");
  return entry;
}

}  // namespace

MenuStore windows_sample_store(char system_drive) {
  MenuStore store = default_store(kColourDefaults);
  for (const SampleMenu& menu : kMenus) {
    const int m = store.menu_count++;
    set_text(store.menus[m].name, menu.name);
    int count = 0;
    for (const SampleEntry& sample : menu.entries) {
      store.items[m][count++] = make_entry(sample, system_drive);
    }
    store.menus[m].item_count = static_cast<std::uint8_t>(count);
  }
  return store;
}

}  // namespace vx
