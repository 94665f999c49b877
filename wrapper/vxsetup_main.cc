// vxsetup: makes a menu folder for m, with the built-in data file or with
// sample menus, and says how to start it. An existing data file is never
// touched.
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "protocol/launch_protocol.h"
#include "store/store.h"
#include "wrapper/arguments.h"
#include "wrapper/environment.h"
#include "wrapper/sample_menus.h"

namespace {

const char kHelp[] =
    "Usage: vxsetup [--sample] [--mono] [DIR]\n"
    "Makes the menu folder DIR for m and, when it holds no velmarix.dat yet, a data\n"
    "file with the built-in settings; an existing data file is never changed.\n"
    "  --sample  add the sample menus Editors, System and Shell to a new data file\n"
    "  --mono    monochrome colours in a new data file; also taken when m would\n"
    "            choose a monochrome display (NO_COLOR, TERM, tput colors)\n"
    "DIR defaults to $VELMARIX_HOME, else ${XDG_DATA_HOME:-$HOME/.local/share}/velmarix,\n"
    "which is the folder m uses.\n";

std::string canonical(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

}  // namespace

int main(int argc, char** argv) {
  bool sample = false;
  bool mono = false;
  std::string folder_argument;
  if (auto exit_status = vx::handle_command_line(
          argc, argv, "vxsetup", kHelp, {{"--sample", &sample}, {"--mono", &mono}},
          [&folder_argument](const std::string& word) -> std::string {
            if (!folder_argument.empty()) return "only one folder, please";
            folder_argument = word;
            return "";
          })) {
    return *exit_status;
  }

  vx::Getenv environment = vx::process_environment();
  const std::string start = vx::working_directory();
  const std::string default_folder = vx::absolute_path(vx::menu_folder(environment), start);
  const std::string folder =
      folder_argument.empty() ? default_folder : vx::absolute_path(folder_argument, start);
  if (!vx::make_folders(folder)) {
    std::fprintf(stderr, "vxsetup: cannot create the folder %s: %s\n", folder.c_str(),
                 std::strerror(errno));
    return 1;
  }

  const std::string data_path = folder + "/" + vx::kDataFileName;
  struct stat info;
  if (::lstat(data_path.c_str(), &info) == 0) {
    std::printf("%s already exists; it was left unchanged%s.\n", data_path.c_str(),
                sample ? " and the sample menus were not added" : "");
  } else {
    const char* home = environment("HOME");
    vx::MenuStore store = sample
                              ? vx::sample_store(home != nullptr ? home : "", vx::program_on_path)
                              : vx::default_store(vx::kColourDefaults);
    // The file's colours win over the display's defaults in the menu, so a
    // monochrome display needs monochrome colours here to show a highlight.
    if (vx::monochrome_display(mono, environment, vx::terminal_colours)) {
      vx::set_colours(store, vx::kMonoDefaults);
    }
    const vx::WriteOutcome written = vx::save_store(store, data_path.c_str());
    if (!written.ok()) {
      std::fprintf(stderr, "vxsetup: cannot write %s: %s\n", data_path.c_str(),
                   std::strerror(written.error));
      return 1;
    }
    std::printf("Made %s%s.\n", data_path.c_str(),
                sample ? " with the sample menus Editors, System and Shell" : "");
  }

  std::string command = "m";
  const std::string own_folder = vx::executable_folder();
  const std::string wrapper = vx::executable_in(own_folder, "m");
  if (!wrapper.empty() && !vx::folder_on_path(own_folder, environment)) {
    command = vx::shell_quote(wrapper);
  }
  // m finds the folder by the same rule as the default here.
  if (canonical(folder) != canonical(default_folder)) {
    command = "VELMARIX_HOME=" + vx::shell_quote(folder) + " " + command;
  }
  std::printf("Start the menu with:\n  %s\n", command.c_str());
  return 0;
}
