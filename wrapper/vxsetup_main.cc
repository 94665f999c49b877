// vxsetup: makes a menu folder for m, with the built-in data file or with
// sample menus, and says how to start it; an existing data file is never
// touched by that. With --export and --import it moves a folder's menus to
// and from text.
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "protocol/launch_protocol.h"
#include "store/menu_text.h"
#include "store/store.h"
#include "types/version.h"
#include "wrapper/arguments.h"
#include "wrapper/environment.h"
#include "wrapper/sample_menus.h"

namespace {

const char kHelp[] =
    "Usage: vxsetup [--sample] [--mono] [DIR]\n"
    "       vxsetup --export [--passwords] [DIR]\n"
    "       vxsetup --import FILE [DIR]\n"
    "Makes the menu folder DIR for m and, when it holds no velmarix.dat yet, a data\n"
    "file with the built-in settings; an existing data file is never changed.\n"
    "  --sample     add the sample menus Editors, System and Shell to a new data file\n"
    "  --mono       monochrome colours in a new data file; also taken when m would\n"
    "               choose a monochrome display (NO_COLOR, TERM, terminal colours)\n"
    "  --export     print the data file of DIR as text (see velmarix.dat(5))\n"
    "  --passwords  with --export, the passwords too\n"
    "  --import FILE  replace the data file of DIR with the text in FILE (- for\n"
    "               standard input), after checking every line\n"
    "  --version    print the version\n"
    "DIR defaults to $VELMARIX_HOME, else ${XDG_DATA_HOME:-$HOME/.local/share}/velmarix,\n"
    "which is the folder m uses.\n";

// A usage error found after the words were read, in the form of the others.
int usage_error(const char* message) {
  std::fprintf(stderr, "vxsetup: %s\nTry 'vxsetup --help'.\n", message);
  return 2;
}

// --export: the folder's data file as text on standard output.
int export_folder(const std::string& folder, bool passwords) {
  const vx::ExportResult result = vx::export_data_file(folder + "/" + vx::kDataFileName, passwords);
  if (!result.ok()) {
    std::fprintf(stderr, "vxsetup: %s\n", result.error.c_str());
    return 1;
  }
  std::fputs(result.text.c_str(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// --import: every line is checked before the data file is replaced.
int import_folder(const std::string& source, const std::string& folder) {
  std::string text, error;
  if (!vx::read_text_source(source, text, error)) {
    std::fprintf(stderr, "vxsetup: %s\n", error.c_str());
    return 1;
  }
  if (!vx::make_folders(folder)) {
    std::fprintf(stderr, "vxsetup: cannot create the folder %s: %s\n", folder.c_str(),
                 std::strerror(errno));
    return 1;
  }
  const std::string data_path = folder + "/" + vx::kDataFileName;
  const vx::ImportResult result = vx::import_data_file(text, data_path);
  const std::string name = source == "-" ? "standard input" : source;
  for (const std::string& message : result.errors) {
    if (message.rfind("line ", 0) == 0) {
      std::fprintf(stderr, "vxsetup: %s: %s\n", name.c_str(), message.c_str());
    } else {
      std::fprintf(stderr, "vxsetup: %s\n", message.c_str());
    }
  }
  if (!result.ok()) return 1;
  std::printf("Imported %s into %s.\n", name.c_str(), data_path.c_str());
  return 0;
}

std::string canonical(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

}  // namespace

int main(int argc, char** argv) {
  bool sample = false;
  bool mono = false;
  bool export_text = false;
  bool passwords = false;
  bool import_text = false;
  bool version = false;
  std::vector<std::string> positionals;
  if (auto exit_status =
          vx::handle_command_line(argc, argv, "vxsetup", kHelp,
                                  {{"--sample", &sample},
                                   {"--mono", &mono},
                                   {"--export", &export_text},
                                   {"--passwords", &passwords},
                                   {"--import", &import_text},
                                   {"--version", &version}},
                                  [&positionals](const std::string& word) -> std::string {
                                    positionals.push_back(word);
                                    return "";
                                  })) {
    return *exit_status;
  }
  if (version) {
    std::printf("vxsetup (velmarix) %s\n", vx::kVersion);
    return 0;
  }
  // --import takes the text's file first; every form takes one folder at most.
  std::string source;
  if (import_text) {
    if (positionals.empty()) return usage_error("--import needs a FILE");
    source = positionals.front();
    positionals.erase(positionals.begin());
  }
  if (positionals.size() > 1) return usage_error("only one folder, please");
  if (export_text + import_text + (sample || mono) > 1) {
    return usage_error("--export, --import and making a folder go one at a time");
  }
  if (passwords && !export_text) return usage_error("--passwords goes with --export");
  const std::string folder_argument = positionals.empty() ? std::string() : positionals.front();

  vx::Getenv environment = vx::process_environment();
  const std::string start = vx::working_directory();
  const std::string default_folder = vx::absolute_path(vx::menu_folder(environment), start);
  const std::string folder =
      folder_argument.empty() ? default_folder : vx::absolute_path(folder_argument, start);
  if (export_text) return export_folder(folder, passwords);
  if (import_text) return import_folder(source, folder);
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
