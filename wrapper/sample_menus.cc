// The sample menus.
#include "wrapper/sample_menus.h"

#include <cstdlib>
#include <cstring>

#include "protocol/launch_protocol.h"
#include "wrapper/environment.h"
#include "wrapper/program_paths.h"

namespace vx {

namespace {

void add_menu(MenuStore& store, const char* name, const std::vector<SampleEntry>& entries) {
  add_sample_menu(store, name, entries, 'c');
}

// Programs that print and end: nothing in them reaches a shell.
const std::vector<SampleEntry> kSystemEntries = {
    {"Disk space", "df -h", true, false},       {"Memory", "free -h", true, false},
    {"Uptime and load", "uptime", true, false}, {"Processes (q ends)", "top -s", false, false},
    {"Who is logged in", "who", true, false},   {"System name", "uname -a", true, false},
    {"Date and time", "date", true, false},
};

}  // namespace

MenuStore sample_store(const ProgramAvailable& available) {
  MenuStore store = default_store(kColourDefaults);
  // The script changes to the entry's folder, the root here; "cd;" then
  // takes the program to the home folder of whoever starts it.
  std::vector<SampleEntry> editors;
  if (available("nano")) {
    editors.push_back({"Nano", "cd; nano", false, false});
    editors.push_back({"Nano, ask for a file", "cd; nano", false, true});
  }
  if (available("vi")) {
    editors.push_back({"Vi", "cd; vi", false, false});
    editors.push_back({"Vi, ask for a file", "cd; vi", false, true});
  }
  editors.push_back({"Your editor ($EDITOR)", "cd; ${VISUAL:-${EDITOR:-vi}}", false, true});
  add_menu(store, "Editors", editors);
  add_menu(store, "System", kSystemEntries);
  add_menu(store, "Shell",
           {
               {"Shell (exit comes back)", "cd; ${SHELL:-/bin/sh}", false, false},
               {"Files in the home folder", "cd; ls -la", true, false},
           });
  return store;
}

MenuStore system_sample_store() {
  MenuStore store = default_store(kColourDefaults);
  add_menu(store, "System", kSystemEntries);
  return store;
}

bool program_on_path(const std::string& name, const char* path) {
  for (const std::string& folder : path_folders(path)) {
    if (!executable_in(folder, name).empty()) return true;
  }
  return false;
}

}  // namespace vx
