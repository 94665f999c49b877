// vxsetup: makes a menu folder for m, with the built-in data file or with
// sample menus, and says how to start it; an existing data file is never
// touched by that. With --system it makes (or mends, or takes from another
// user) the menu that every user without one of their own gets, with
// --hash-passwords it moves a folder's passwords into a hash file, and with
// --export and --import it moves a folder's menus to and from text, which
// --check checks alone.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "protocol/launch_protocol.h"
#include "store/codec.h"
#include "store/data_file.h"
#include "store/machine_settings.h"
#include "store/menu_text_file.h"
#include "store/password_file.h"
#include "types/version.h"
#include "wrapper/arguments.h"
#include "wrapper/environment.h"
#include "wrapper/menu_folder_trust.h"
#include "wrapper/program_paths.h"
#include "wrapper/sample_menus.h"
#include "wrapper/session.h"
#include "wrapper/system_folder.h"
#include "wrapper/terminal_state.h"

namespace {

const char kHelp[] =
    "Usage: vxsetup [--sample] [--mono] [DIR]\n"
    "       vxsetup --system [--sample] [--mono] [DIR]\n"
    "       vxsetup --hash-passwords [DIR]\n"
    "       vxsetup --export [--passwords] [DIR]\n"
    "       vxsetup --import FILE [--dry-run] [--allow-empty] [DIR]\n"
    "       vxsetup --check FILE [--allow-empty]\n"
    "Makes the menu folder DIR for m and, when it holds no velmarix.dat yet, a data\n"
    "file with the built-in settings; an existing data file is never changed.\n"
    "  --sample     add sample menus to a new data file: Editors, System and Shell,\n"
    "               or with --system only System, which starts no shell\n"
    "  --mono       monochrome colours in a new data file; also taken when m would\n"
    "               choose a monochrome display (NO_COLOR, TERM, terminal colours)\n"
    "  --system     (root only) make DIR the menu of every user without one of\n"
    "               their own; without DIR, $VELMARIX_SYSTEM_MENU when it is set,\n"
    "               else /etc/velmarix and every folder that a menu line of\n"
    "               /etc/velmarix.conf names: DIR root-owned 0755, its data file\n"
    "               0644, the passwords hashed; run on an existing DIR it mends\n"
    "               owner and modes, and puts new files of root's in place of\n"
    "               another user's\n"
    "  --hash-passwords  keep the passwords of DIR as hashes in velmarix.hash\n"
    "  --export     print the data file of DIR as text (see velmarix.dat(5))\n"
    "  --passwords  with --export, the passwords too (or their hashes)\n"
    "  --import FILE  replace the data file of DIR with the text in FILE (- for\n"
    "               standard input), after checking every line; prints changed or\n"
    "               unchanged, and writes nothing when the text gives what DIR holds\n"
    "  --dry-run    with --import, print what would change and write nothing; exit\n"
    "               status 0 when nothing would, 2 when something would\n"
    "  --allow-empty  with --import or --check, take a text that gives no settings\n"
    "               and no sections, which leaves no menus\n"
    "  --check FILE  check the text in FILE (- for standard input) and write nothing;\n"
    "               each error as FILE:LINE: MESSAGE\n"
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
  if (!result.warning.empty())
    std::fprintf(stderr, "vxsetup: warning: %s.\n", result.warning.c_str());
  std::fputs(result.text.c_str(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// Says on standard error why a menu folder could not be made (errno).
int cannot_create_folder(const std::string& folder) {
  std::fprintf(stderr, "vxsetup: cannot create the folder %s: %s\n", folder.c_str(),
               std::strerror(errno));
  return 1;
}

// Writes the store as a new data file, or says why it cannot.
bool make_data_file(const std::string& path, vx::MenuStore store, bool mono,
                    const vx::Getenv& environment) {
  // The file's colours win over the display's defaults in the menu, so a
  // monochrome display needs monochrome colours here to show a highlight.
  if (vx::monochrome_display(mono, environment, vx::terminfo_colours)) {
    vx::set_colours(store, vx::kMonoDefaults);
  }
  const vx::SaveOutcome saved = vx::save_store(store, path);
  if (saved.ok()) return true;
  std::fprintf(stderr, "vxsetup: cannot write %s: %s\n", path.c_str(),
               vx::save_failure_reason(saved).c_str());
  return false;
}

// What messages call a text's source.
std::string source_name(const std::string& source) {
  return source == "-" ? "standard input" : source;
}

// Reads a text's source, or says on stderr why it cannot.
bool read_source(const std::string& source, std::string& text) {
  std::string error;
  if (vx::read_text_source(source, text, error)) return true;
  std::fprintf(stderr, "vxsetup: %s\n", error.c_str());
  return false;
}

// Every error of a text on stderr, as compilers write theirs so that editors
// and tools find the line: "NAME:LINE: MESSAGE", or "NAME: MESSAGE" for the
// text as a whole.
void print_text_errors(const std::string& name, const std::vector<vx::TextError>& errors) {
  for (const vx::TextError& error : errors) {
    if (error.line > 0) {
      std::fprintf(stderr, "%s:%d: %s\n", name.c_str(), error.line, error.message.c_str());
    } else {
      std::fprintf(stderr, "%s: %s\n", name.c_str(), error.message.c_str());
    }
  }
}

// m's refusal of a menu folder or its data file, in m's words under
// vxsetup's name; "" when m would take it (or the folder is yet to be made
// somewhere that m would take).
std::string folder_refusal(const std::string& folder) {
  return vx::menu_folder_refusal(folder, folder + "/" + vx::kDataFileName, ::getuid(), "vxsetup");
}

// --check: the text's errors, all of them; nothing is written.
int check_source(const std::string& source, const vx::TextOptions& options) {
  std::string text;
  if (!read_source(source, text)) return 1;
  const std::vector<vx::TextError> errors = vx::check_text(text, options);
  print_text_errors(source_name(source), errors);
  return errors.empty() ? 0 : 1;
}

// --import: every line is checked before the data file is replaced. The
// first line on stdout is "changed" or "unchanged", for tools that push
// the same text again and again; with --dry-run, what would change, a line
// each, or "unchanged", and the exit status tells which (2 or 0).
int import_folder(const std::string& source, const std::string& folder,
                  const vx::ImportOptions& options) {
  std::string text;
  if (!read_source(source, text)) return 1;
  if (const std::string refusal = folder_refusal(folder); !refusal.empty()) {
    std::fprintf(stderr, "%s\n", refusal.c_str());
    return 1;
  }
  // The data file's first save makes a missing folder, private to the
  // user; a dry run makes none.
  const std::string data_path = folder + "/" + vx::kDataFileName;
  const vx::FileImportResult result = vx::import_data_file(text, data_path, options);
  const std::string name = source_name(source);
  print_text_errors(name, result.errors);
  if (!result.failure.empty()) std::fprintf(stderr, "vxsetup: %s\n", result.failure.c_str());
  if (!result.ok()) return 1;
  if (options.dry_run) {
    if (!result.changed) std::puts("unchanged");
    for (const std::string& change : result.changes) std::puts(change.c_str());
  } else if (result.changed) {
    std::printf("changed\nImported %s into %s.\n", name.c_str(), data_path.c_str());
  } else {
    std::printf("unchanged\n%s already holds what %s gives; nothing was written.\n",
                data_path.c_str(), name.c_str());
  }
  if (std::fflush(stdout) != 0) return 1;
  return options.dry_run && result.changed ? 2 : 0;
}

// A data file whose passwords stand in clear where other users can read
// them: said on stderr, with the way out.
void warn_clear_passwords(const std::string& folder) {
  const std::string data_path = folder + "/" + vx::kDataFileName;
  vx::DataFile file(data_path);
  vx::MenuStore store = vx::default_store(vx::kColourDefaults);
  struct stat info {};
  if (file.load(store).result != vx::LoadResult::loaded || ::stat(data_path.c_str(), &info) != 0) {
    return;
  }
  if ((store.program_password[0] == '\0' && store.config_password[0] == '\0') ||
      (info.st_mode & 0044) == 0) {
    return;
  }
  std::fprintf(stderr,
               "vxsetup: warning: %s holds its passwords in clear and other users can read it;\n"
               "  vxsetup --hash-passwords %s keeps them as hashes instead.\n",
               data_path.c_str(), vx::shell_quote(folder).c_str());
}

// The passwords move from the data file into the hash file, which is
// written first; the data file's fields are then emptied. Gives 0, with
// `changed` telling whether a file was written, or 1 after saying why not.
int hash_folder_passwords(const std::string& folder, bool& changed) {
  changed = false;
  const std::string data_path = folder + "/" + vx::kDataFileName;
  vx::DataFile file(data_path);
  vx::MenuStore store = vx::default_store(vx::kColourDefaults);
  const vx::LoadOutcome loaded = file.load(store);
  if (loaded.result == vx::LoadResult::untrusted) {
    std::fprintf(stderr, "vxsetup: refusing %s: %s.\n", data_path.c_str(), loaded.reason.c_str());
    return 1;
  }
  if (loaded.result != vx::LoadResult::loaded) {
    const int error = loaded.result == vx::LoadResult::missing ? ENOENT : loaded.error;
    std::fprintf(stderr, "vxsetup: cannot read %s: %s\n", data_path.c_str(), std::strerror(error));
    return 1;
  }
  vx::Passwords& passwords = file.passwords();
  if (passwords.state == vx::HashState::broken) {
    std::fprintf(stderr, "vxsetup: %s %s; it was left unchanged.\n", file.hash_path().c_str(),
                 passwords.reason.c_str());
    return 1;
  }
  for (auto [clear, kind] :
       {std::pair<char*, vx::PasswordKind>{store.program_password, vx::PasswordKind::program},
        std::pair<char*, vx::PasswordKind>{store.config_password, vx::PasswordKind::config}}) {
    // A hashed menu keeps its hashes unless a clear password was put back.
    if (passwords.state == vx::HashState::hashed && clear[0] == '\0') continue;
    std::string hash = clear[0] == '\0' ? std::string() : vx::hash_password(clear);
    if (clear[0] != '\0' && hash.empty()) {
      std::fprintf(stderr, "vxsetup: libcrypt made no hash; nothing was changed.\n");
      return 1;
    }
    passwords.hashes.of(kind) = std::move(hash);
    explicit_bzero(clear, sizeof store.program_password);
  }
  passwords.state = vx::HashState::hashed;
  file.add_missing_mark();
  const vx::SaveOutcome saved = file.save(store);
  if (!saved.ok()) {
    std::fprintf(stderr, "vxsetup: cannot write %s: %s\n", data_path.c_str(),
                 vx::save_failure_reason(saved).c_str());
    return 1;
  }
  changed = saved.result == vx::SaveResult::written;
  return 0;
}

// --hash-passwords: says what became of the passwords.
int hash_passwords(const std::string& folder) {
  bool changed = false;
  if (hash_folder_passwords(folder, changed) != 0) return 1;
  const std::string data_path = folder + "/" + vx::kDataFileName;
  const std::string hash_path = vx::hash_file_path(data_path);
  if (changed) {
    std::printf("The passwords of %s are kept as hashes in %s.\n", data_path.c_str(),
                hash_path.c_str());
  } else {
    std::printf("The passwords of %s were kept as hashes in %s already; nothing was changed.\n",
                data_path.c_str(), hash_path.c_str());
  }
  return 0;
}

std::string canonical(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// The folder --system makes when none is named: the one m gives every user
// without a menu of their own.
std::string default_system_folder(const vx::Getenv& environment, const std::string& start) {
  const char* variable = environment("VELMARIX_SYSTEM_MENU");
  return vx::absolute_path(variable != nullptr && variable[0] != '\0'
                               ? std::string(variable)
                               : std::string(vx::kSystemMenuFolder),
                           start);
}

// Who gets the menu that --system made in `folder`, and how: only the
// system menu comes to users on its own.
std::string who_gets_it(const std::string& folder, const vx::Getenv& environment) {
  const std::string system = default_system_folder(environment, vx::working_directory());
  if (canonical(folder) == canonical(system)) {
    return "Every user without a menu of their own gets it when they run m.\n";
  }
  return "It is not the system menu (" + system +
         "), so users get it only by naming it when they run m:\n  VELMARIX_HOME=" +
         vx::shell_quote(folder) + " m\n";
}

// --system: the menu of every user without one of their own. Run again on
// an existing folder it mends owner and modes and hashes the passwords; a
// folder of another user's it takes from them (see system_folder.h). It
// says "Mended" only when something was changed, and then who gets it:
// `whose` when given (the folder of a menu line: some users), else as
// who_gets_it says.
int setup_system(const std::string& given, bool sample, bool mono, const vx::Getenv& environment,
                 const std::string& whose = std::string()) {
  if (::geteuid() != 0) {
    std::fprintf(stderr,
                 "vxsetup: --system must be run as root: it gives %s and its files to root.\n",
                 given.c_str());
    return 1;
  }
  vx::SystemFolder shared;
  std::string refusal = shared.take(given);
  if (refusal.empty()) refusal = shared.take_files();
  const std::string& folder = shared.path();
  const std::string data_path = folder + "/" + vx::kDataFileName;
  bool made = false;
  if (refusal.empty() && !shared.holds(vx::kDataFileName)) {
    if (!make_data_file(data_path,
                        sample ? vx::system_sample_store() : vx::default_store(vx::kColourDefaults),
                        mono, environment)) {
      return 1;
    }
    made = true;
    // The new file is root's, mode 0600 until now.
    refusal = shared.take_files();
  } else if (refusal.empty() && sample) {
    std::printf("%s already exists; the sample menu was not added.\n", data_path.c_str());
  }
  if (!refusal.empty()) {
    std::fprintf(stderr, "vxsetup: %s\n", refusal.c_str());
    return 1;
  }
  bool hashed = false;
  if (hash_folder_passwords(folder, hashed) != 0) return 1;
  if (made || shared.changed() || hashed) {
    std::printf("%s %s: owned by root, mode 0755; %s and %s mode 0644.\n", made ? "Made" : "Mended",
                folder.c_str(), vx::kDataFileName, vx::kHashFileName);
  } else {
    std::printf(
        "%s is in order already: owned by root, mode 0755; %s and %s mode 0644. Nothing was "
        "changed.\n",
        folder.c_str(), vx::kDataFileName, vx::kHashFileName);
  }
  if (whose.empty()) {
    std::printf("%s", who_gets_it(folder, environment).c_str());
  } else {
    std::printf("%s\n", whose.c_str());
  }
  return 0;
}

// --system without a folder: the system menu and every folder that a menu
// line of the machine's settings names, each once, in the file's order. A
// settings file with problems must be mended first, so that no folder is
// made for a line that m would not take as it is written.
int setup_system_folders(bool sample, bool mono, const vx::Getenv& environment) {
  if (const int status = setup_system(vx::kSystemMenuFolder, sample, mono, environment);
      status != 0) {
    return status;
  }
  const vx::MachineSettingsLoad machine = vx::load_machine_settings();
  if (!machine.problem.empty()) {
    std::fprintf(stderr, "%s\nvxsetup: no folder of its menu lines was made; mend %s first.\n",
                 machine.problem.c_str(), vx::kMachineSettingsPath);
    return 1;
  }
  std::vector<std::string> made{vx::kSystemMenuFolder};
  for (const vx::MenuLine& line : machine.settings.menus) {
    if (std::find(made.begin(), made.end(), line.folder) != made.end()) continue;
    made.push_back(line.folder);
    const std::string whose = "The users of line " + std::to_string(line.line) + " of " +
                              vx::kMachineSettingsPath + " (" + vx::menu_key(line) +
                              ") without a menu of their own get it when they run m.";
    if (const int status = setup_system(line.folder, sample, mono, environment, whose);
        status != 0) {
      return status;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool sample = false;
  bool mono = false;
  bool export_text = false;
  bool passwords = false;
  bool import_text = false;
  bool dry_run = false;
  bool allow_empty = false;
  bool check = false;
  bool system = false;
  bool hash = false;
  bool version = false;
  std::vector<std::string> positionals;
  if (auto exit_status =
          vx::handle_command_line(argc, argv, "vxsetup", kHelp,
                                  {{"--sample", &sample},
                                   {"--mono", &mono},
                                   {"--export", &export_text},
                                   {"--passwords", &passwords},
                                   {"--import", &import_text},
                                   {"--dry-run", &dry_run},
                                   {"--allow-empty", &allow_empty},
                                   {"--check", &check},
                                   {"--system", &system},
                                   {"--hash-passwords", &hash},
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
  // --import and --check take the text's file first; every form takes one
  // folder at most, and --check none.
  std::string source;
  if (import_text || check) {
    if (positionals.empty()) {
      return usage_error(import_text ? "--import needs a FILE" : "--check needs a FILE");
    }
    source = positionals.front();
    positionals.erase(positionals.begin());
  }
  if (positionals.size() > 1) return usage_error("only one folder, please");
  if (check && !positionals.empty()) return usage_error("--check reads a text and takes no folder");
  if (export_text + import_text + check + hash + (sample || mono || system) > 1) {
    return usage_error(
        "--export, --import, --check, --hash-passwords and making a folder go one at a time");
  }
  if (passwords && !export_text) return usage_error("--passwords goes with --export");
  if (dry_run && !import_text) return usage_error("--dry-run goes with --import");
  if (allow_empty && !import_text && !check) {
    return usage_error("--allow-empty goes with --import or --check");
  }
  const std::string folder_argument = positionals.empty() ? std::string() : positionals.front();

  vx::Getenv environment = vx::process_environment();
  const std::string start = vx::working_directory();
  vx::ImportOptions import_options;
  import_options.text.allow_empty = allow_empty;
  import_options.dry_run = dry_run;
  if (check) return check_source(source, import_options.text);
  const std::string default_folder = vx::absolute_path(vx::menu_folder(environment), start);
  if (system) {
    if (!folder_argument.empty()) {
      return setup_system(vx::absolute_path(folder_argument, start), sample, mono, environment);
    }
    // A folder named for one run, or the system menu and the menu lines'.
    const char* variable = environment("VELMARIX_SYSTEM_MENU");
    if (variable != nullptr && variable[0] != '\0') {
      return setup_system(default_system_folder(environment, start), sample, mono, environment);
    }
    return setup_system_folders(sample, mono, environment);
  }
  const std::string folder =
      folder_argument.empty() ? default_folder : vx::absolute_path(folder_argument, start);
  if (hash) return hash_passwords(folder);
  if (export_text) {
    warn_clear_passwords(folder);
    return export_folder(folder, passwords);
  }
  if (import_text) {
    const int status = import_folder(source, folder, import_options);
    warn_clear_passwords(folder);
    return status;
  }
  // Nothing is made where m would not take it: the words are m's own.
  if (const std::string refusal = folder_refusal(folder); !refusal.empty()) {
    std::fprintf(stderr, "%s\n", refusal.c_str());
    return 1;
  }
  if (!vx::make_folders(folder)) {
    return cannot_create_folder(folder);
  }

  const std::string data_path = folder + "/" + vx::kDataFileName;
  if (const std::string problem = vx::data_file_place_problem(data_path); !problem.empty()) {
    std::fprintf(stderr, "vxsetup: %s\n", problem.c_str());
    return 1;
  }
  struct stat info;
  if (::lstat(data_path.c_str(), &info) == 0) {
    std::printf("%s already exists; it was left unchanged%s.\n", data_path.c_str(),
                sample ? " and the sample menus were not added" : "");
    warn_clear_passwords(folder);
  } else {
    if (!make_data_file(data_path,
                        sample ? vx::sample_store([&environment](const std::string& name) {
                          return vx::program_on_path(name, environment("PATH"));
                        })
                               : vx::default_store(vx::kColourDefaults),
                        mono, environment)) {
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
