// The sample menus.
#include "wrapper/sample_menus.h"

#include <cstdlib>
#include <cstring>

#include "protocol/launch_protocol.h"
#include "wrapper/environment.h"

namespace vx {

namespace {

struct SampleEntry {
  const char* name;
  const char* execute;
  bool pause;
  bool arguments;
  bool in_home;  // else it starts at the root
};

ProgramEntry make_entry(const SampleEntry& sample, const std::string& home) {
  ProgramEntry entry;
  std::memset(&entry, 0, sizeof entry);
  set_text(entry.name, sample.name);
  set_text(entry.drive, "c");
  set_text(entry.directory, sample.in_home ? home.c_str() : "");
  set_text(entry.execute, sample.execute);
  set_text(entry.protected_, "n");
  set_text(entry.return_to_menu, "y");
  set_text(entry.pause, sample.pause ? "y" : "n");
  set_text(entry.arguments, sample.arguments ? "y" : "n");
  return entry;
}

void add_menu(MenuStore& store, const char* name, const std::vector<SampleEntry>& entries,
              const std::string& home) {
  if (store.menu_count >= kMaxMenus) return;
  int menu = store.menu_count++;
  set_text(store.menus[menu].name, name);
  int count = 0;
  for (const SampleEntry& sample : entries) {
    if (count == kMaxItems) break;
    store.items[menu][count++] = make_entry(sample, home);
  }
  store.menus[menu].item_count = static_cast<std::uint8_t>(count);
}

}  // namespace

MenuStore sample_store(const std::string& home_folder, const ProgramAvailable& available) {
  MenuStore store = default_store(kColourDefaults);
  std::string home = dos_directory(home_folder);
  if (home.size() + 1 > sizeof(ProgramEntry::directory)) home.clear();

  std::vector<SampleEntry> editors;
  if (available("nano")) {
    editors.push_back({"Nano", "nano", false, false, true});
    editors.push_back({"Nano, ask for a file", "nano", false, true, true});
  }
  if (available("vi")) {
    editors.push_back({"Vi", "vi", false, false, true});
    editors.push_back({"Vi, ask for a file", "vi", false, true, true});
  }
  editors.push_back({"Your editor ($EDITOR)", "${VISUAL:-${EDITOR:-vi}}", false, true, true});
  add_menu(store, "Editors", editors, home);

  add_menu(store, "System",
           {
               {"Disk space", "df -h", true, false, false},
               {"Memory", "free -h", true, false, false},
               {"Uptime and load", "uptime", true, false, false},
               {"Processes (q ends)", "top", false, false, false},
               {"Who is logged in", "who", true, false, false},
               {"System name", "uname -a", true, false, false},
           },
           home);

  add_menu(store, "Shell",
           {
               {"Shell (exit comes back)", "${SHELL:-/bin/sh}", false, false, true},
               {"Files in the home folder", "ls -la", true, false, true},
               {"Date and time", "date", true, false, false},
           },
           home);
  return store;
}

bool program_on_path(const std::string& name) {
  for (const std::string& folder : path_folders(std::getenv("PATH"))) {
    if (!executable_in(folder, name).empty()) return true;
  }
  return false;
}

}  // namespace vx
