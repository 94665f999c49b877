// m: the wrapper that runs the menu in a cycle. It starts velmarix in the
// menu folder, carries out the launch script that velmarix leaves behind and,
// when the script calls "m" again, starts velmarix again with the position
// bytes, in a loop rather than a chain of processes.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "protocol/launch_protocol.h"
#include "wrapper/arguments.h"
#include "wrapper/environment.h"
#include "wrapper/script.h"
#include "wrapper/terminal_system.h"

namespace {

const char kHelp[] =
    "Usage: m [--mono] [POS1 POS2]\n"
    "Runs the velmarix menu, then the program chosen in it, then the menu again\n"
    "on the same highlight, until you quit the menu.\n"
    "  --mono     monochrome display; also when NO_COLOR is set, when TERM is unset\n"
    "             or dumb, or when `tput colors` reports fewer than 8 colours\n"
    "  POS1 POS2  the menu and entry to highlight, as the launch script passes them\n"
    "Menu folder: $VELMARIX_HOME, else ${XDG_DATA_HOME:-$HOME/.local/share}/velmarix,\n"
    "created when missing; `vxsetup --sample` fills one with sample menus.\n"
    "Drives: every drive letter stands for /, unless VELMARIX_DRIVE_X=/folder names\n"
    "another root for drive X. velmarix is taken from beside m, else from PATH.\n";

bool read_file(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  bool mono = false;
  std::vector<std::string> positions;
  if (auto exit_status = vx::handle_command_line(argc, argv, "m", kHelp, {{"--mono", &mono}},
                                                 [&positions](const std::string& word) {
                                                   positions.push_back(word);
                                                   return std::string();
                                                 })) {
    return *exit_status;
  }

  vx::Getenv environment = vx::process_environment();
  const std::string start = vx::working_directory();
  const std::string folder = vx::absolute_path(vx::menu_folder(environment), start);
  if (!vx::make_folders(folder)) {
    std::fprintf(stderr, "m: cannot create the menu folder %s: %s\n", folder.c_str(),
                 std::strerror(errno));
    return 1;
  }
  std::string menu_program = vx::executable_in(vx::executable_folder(), "velmarix");
  if (menu_program.empty()) menu_program = "velmarix";
  const bool mono_display = vx::monochrome_display(mono, environment, vx::terminal_colours);
  const std::string marker(1,
                           static_cast<char>(mono_display ? vx::kMonoMarker : vx::kColourMarker));

  // Relative drive roots are taken from where m was started, not from
  // wherever a script has gone since.
  vx::DriveRoots from_environment = vx::environment_drive_roots();
  vx::DriveRoots roots = [from_environment, start](char drive) {
    return vx::absolute_path(from_environment(drive), start);
  };

  vx::ignore_interrupts();
  vx::TerminalSystem system;
  const std::string script_path = folder + "/" + vx::kLaunchScriptName;
  for (;;) {
    if (::chdir(folder.c_str()) != 0) {
      std::fprintf(stderr, "m: cannot enter the menu folder %s: %s\n", folder.c_str(),
                   std::strerror(errno));
      return 1;
    }
    // An old script must never run after a menu that failed, so it goes
    // before the menu starts.
    if (::unlink(script_path.c_str()) != 0 && errno != ENOENT) {
      std::fprintf(stderr, "m: cannot remove the old %s: %s\n", script_path.c_str(),
                   std::strerror(errno));
      return 1;
    }
    std::vector<std::string> arguments{marker};
    if (positions.size() >= 2) {
      arguments.push_back(positions[0]);
      arguments.push_back(positions[1]);
    }
    int status = vx::run_program(menu_program, arguments);
    if (status != 0) return status;

    std::string script;
    if (!read_file(script_path, script)) {
      std::fprintf(stderr, "m: the menu wrote no launch script %s\n", script_path.c_str());
      return 1;
    }
    // Only a script of the form the menu writes is carried out, so that no
    // line but the entry's command can reach the shell.
    if (int line = vx::first_misfit_line(vx::split_script(script)); line != 0) {
      std::fprintf(stderr, "m: %s is not a launch script of the menu (line %d); it was not run.\n",
                   script_path.c_str(), line);
      continue;
    }
    vx::ScriptInterpreter interpreter(system, roots, folder);
    vx::ScriptOutcome outcome = interpreter.run(vx::parse_script(script));
    if (!outcome.call_menu) return outcome.status;
    positions = outcome.positions;
  }
}
