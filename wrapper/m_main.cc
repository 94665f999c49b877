// m: the wrapper that runs the menu in a cycle. It starts velmarix in a
// private folder of its session, with the data file of the menu folder,
// carries out the launch script that velmarix leaves there and, when the
// script calls "m" again, starts velmarix again with the position bytes, in
// a loop rather than a chain of processes.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "protocol/gate_report.h"
#include "protocol/launch_protocol.h"
#include "protocol/session_limits.h"
#include "store/codec.h"
#include "store/data_file.h"
#include "store/machine_settings.h"
#include "types/codepage.h"
#include "types/version.h"
#include "wrapper/arguments.h"
#include "wrapper/display_text.h"
#include "wrapper/environment.h"
#include "wrapper/kiosk.h"
#include "wrapper/kiosk_limits.h"
#include "wrapper/kiosk_notice.h"
#include "wrapper/launch_log.h"
#include "wrapper/menu_choice.h"
#include "wrapper/menu_environment.h"
#include "wrapper/menu_folder_trust.h"
#include "wrapper/program_paths.h"
#include "wrapper/script.h"
#include "wrapper/session.h"
#include "wrapper/session_signals.h"
#include "wrapper/terminal_state.h"
#include "wrapper/terminal_system.h"

namespace {

// The help text; `kiosk_link` is where m-kiosk is, beside this m.
std::string help_text(const std::string& kiosk_link) {
  return "Usage: m [--mono] [--ascii] [--no-mouse] [--accessible] [--kiosk] [--no-log]\n"
         "         [POS1 POS2]\n"
         "       m [--kiosk] --which [USER]\n"
         "Runs the velmarix menu, then the program chosen in it, then the menu again\n"
         "on the same highlight, until you quit the menu.\n"
         "  --mono     monochrome display; also when NO_COLOR is set, when TERM is unset\n"
         "             or dumb, or when the terminal has fewer than 8 colours or none\n"
         "  --ascii    plain ASCII only, the frame included, for terminals whose line\n"
         "             drawing is wrong\n"
         "  --no-mouse leave the mouse to the terminal\n"
         "  --accessible\n"
         "             for screen readers and braille displays: the cursor on the\n"
         "             highlight, which > marks, lines in ASCII, a clock without\n"
         "             seconds, and no screen saver after idle time\n"
         "  --kiosk    the session ends only through the menu's Exit to Dos entry (or a\n"
         "             hang-up, SIGTERM, SIGPWR or SIGXCPU; m ignores every other signal\n"
         "             that would end it): a program that ends or fails brings the menu\n"
         "             back, Ctrl-C, Ctrl-\\ and Ctrl-Z never reach m, arguments typed\n"
         "             into the menu reach the program as plain words, and menus\n"
         "             without a configuration password cannot be changed. Its menu,\n"
         "             drives and limits come from /etc/velmarix.conf alone (see\n"
         "             velmarix.conf(5)), never from a menu of the user's own or a\n"
         "             VELMARIX_* variable; its programs get an environment of its own\n"
         "             (see m(1)). Started by the name m-kiosk (a link to m), m is always\n"
         "             a kiosk, so m-kiosk can be a login shell:\n"
         "             list " +
         kiosk_link +
         " in /etc/shells\n"
         "             and give it to the user with chsh -s. It runs no command given\n"
         "             with -c (ssh host command, scp).\n"
         "  --no-log   do not record launches and wrong passwords in the system log\n"
         "             (facility user, tag m)\n"
         "  --which    print the menu folder that USER (by default you; any other user\n"
         "             only for root) gets, with --kiosk in a kiosk, and why, and start\n"
         "             nothing\n"
         "  --version  print the version\n"
         "  POS1 POS2  the menu and entry to highlight, as the launch script passes them\n"
         "Menu folder: $VELMARIX_HOME, else ${XDG_DATA_HOME:-$HOME/.local/share}/velmarix,\n"
         "made when something is first saved there; `vxsetup --sample` fills one with\n"
         "sample menus. A user with no data file there and no $VELMARIX_HOME gets the\n"
         "system-wide menu when it holds one: $VELMARIX_SYSTEM_MENU when set, else the\n"
         "folder of the first menu line of /etc/velmarix.conf that names the user, one\n"
         "of their groups or the default, else /etc/velmarix (`vxsetup --system` makes\n"
         "them). m refuses a menu folder or data file that anyone but root and you\n"
         "could change, through it or a folder above it (see m(1)). Launch scripts go\n"
         "to a private folder of the session (below $XDG_RUNTIME_DIR, else $TMPDIR or\n"
         "/tmp, where only you or the sticky bit keep others out), removed when m ends\n"
         "unless a program wrote other files there.\n"
         "Exit status 3: the menu was quit but its Exit to Dos entry could not be\n"
         "started. Exit status 4: a kiosk's idle logout or session limit ended the\n"
         "session.\n"
         "Drives: every drive letter stands for /, unless VELMARIX_DRIVE_X=/folder names\n"
         "another root for drive X. velmarix is taken from beside m, else (but never in a\n"
         "kiosk) from PATH.\n";
}

// Why the system menu's data file cannot be read, or "" when it can: m
// ends then rather than give the user an empty menu of their own.
std::string unreadable_because(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::strerror(errno);
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  return regular ? std::string() : std::string("not a regular file");
}

// An account as m needs it to choose a menu, copied out of the password
// database's buffer before anything else can reuse it.
struct Account {
  bool known = false;
  uid_t uid = 0;
  gid_t gid = 0;
  std::string name;
  std::string home;
};

Account account_of(const passwd* entry) {
  Account account;
  if (entry == nullptr) return account;
  account.known = true;
  account.uid = entry->pw_uid;
  account.gid = entry->pw_gid;
  account.name = entry->pw_name;
  account.home = entry->pw_dir;
  return account;
}

// The account as the menu lines of `settings` see it: its name and those
// of their groups it is a member of.
vx::MenuAccount menu_account(const Account& account, const vx::MachineSettings& settings) {
  vx::MenuAccount menu;
  if (!account.known) return menu;
  menu.name = account.name;
  menu.groups = vx::member_groups(account.name, account.gid, settings.menus);
  return menu;
}

// The menu that `account` gets outside a kiosk when they have none of
// their own. The machine's settings are read only when no variable decides.
// Outside a kiosk a settings file with problems, or one that root alone
// could not have written, must not keep anyone from a menu: the problems
// are said and its menu lines left out, which gives the built-in folder.
vx::MenuChoice system_choice(const vx::Getenv& getenv, const Account& account) {
  const char* variable = getenv("VELMARIX_SYSTEM_MENU");
  if (variable != nullptr && variable[0] != '\0') {
    return vx::system_menu_choice(vx::MachineSettings{}, vx::MenuAccount{}, variable, false);
  }
  vx::MachineSettingsLoad machine = vx::load_machine_settings();
  if (!machine.problem.empty()) {
    std::fprintf(stderr, "%s\nm: the menu lines of %s are not used until it is mended.\n",
                 machine.problem.c_str(), vx::kMachineSettingsPath);
    machine.settings = vx::MachineSettings{};
  }
  return vx::system_menu_choice(machine.settings, menu_account(account, machine.settings), "",
                                false);
}

// m --which [USER]: prints the menu folder that USER's session would run
// (a kiosk's with `kiosk`) and why, and starts nothing. Only root may ask
// about another user. Gives m's exit status.
int which_menu(const std::vector<std::string>& asked, bool kiosk, const std::string& start) {
  const Account account =
      account_of(asked.empty() ? ::getpwuid(::getuid()) : ::getpwnam(asked.front().c_str()));
  if (!account.known) {
    if (asked.empty()) {
      std::fprintf(stderr, "m: the user id %u has no account in the password database.\n",
                   static_cast<unsigned>(::getuid()));
    } else {
      std::fprintf(stderr, "m: there is no user %s.\n", asked.front().c_str());
    }
    return 1;
  }
  if (account.uid != ::getuid() && ::getuid() != 0) {
    std::fprintf(stderr, "m: only root may ask which menu another user gets.\n");
    return 1;
  }
  vx::MenuChoice choice;
  if (kiosk) {
    const vx::MachineSettingsLoad machine = vx::load_machine_settings();
    if (!machine.problem.empty()) {
      std::fprintf(stderr, "%s\nm-kiosk: the session cannot start until %s is mended.\n",
                   machine.problem.c_str(), vx::kMachineSettingsPath);
      return 1;
    }
    choice =
        vx::system_menu_choice(machine.settings, menu_account(account, machine.settings), "", true);
  } else {
    // The asker's environment is not another user's: for them, only what
    // the password database says counts, as at a fresh login.
    const std::string home = account.home;
    const vx::Getenv environment =
        account.uid == ::getuid() ? vx::process_environment()
                                  : vx::Getenv([home](const char* name) -> const char* {
                                      return std::string(name) == "HOME" ? home.c_str() : nullptr;
                                    });
    choice = vx::session_menu_choice(
        environment, [&environment, &account] { return system_choice(environment, account); });
  }
  std::printf("%s%s: %s (%s)\n", account.name.c_str(), kiosk ? " (kiosk)" : "",
              vx::absolute_path(choice.folder, start).c_str(), choice.reason.c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// What stays the same for the whole session.
struct Settings {
  std::string menu_program;
  std::string marker;  // the display marker, the menu's first argument
  std::string menu_folder;
  std::string data_file;  // in the menu folder
  vx::DriveRoots roots;
  bool kiosk = false;
  vx::MachineSettings machine;  // a kiosk's; none outside one
  bool log = true;
  // What m's command line asks of the menu (kiosk included).
  vx::MenuOptions options;
};

// Whether the script is the one the menu writes for its Exit to Dos entry,
// as the data file now holds it (the built-in one when it cannot be read).
bool exit_script(const std::vector<std::string>& lines, const std::string& data_file) {
  vx::MenuStore store = vx::default_store(vx::kColourDefaults);
  vx::load_store(store, data_file);
  return vx::is_exit_script(lines, store.exit_entry);
}

// Whether the script is the one the menu writes for its Screen Saver entry,
// as the data file now holds it: known the way the Exit to Dos entry's is.
bool saver_script(const std::vector<std::string>& lines, const std::string& data_file) {
  vx::MenuStore store = vx::default_store(vx::kColourDefaults);
  vx::load_store(store, data_file);
  return vx::is_exit_script(lines, store.saver_entry);
}

// Says which limit ended the session; returns m's exit status for it.
int limit_ended(const vx::KioskLimits& limits, vx::LimitReached limit) {
  std::fprintf(stderr, "%s\n", limits.end_message(limit).c_str());
  return vx::kSessionOverStatus;
}

// Shows the kiosk's notice before the first menu; m's exit status when the
// session ends there instead.
std::optional<int> present_notice(vx::TerminalSystem& system, vx::KioskLimits& limits,
                                  const std::string& path) {
  const vx::NoticeRead notice = vx::read_notice(path);
  if (!notice.problem.empty()) {
    std::fprintf(stderr, "m-kiosk: %s; the session does not start.\n", notice.problem.c_str());
    return 1;
  }
  switch (vx::show_notice(system, limits, notice.text)) {
    case vx::NoticeEnd::read:
      break;
    case vx::NoticeEnd::limit:
      return limit_ended(limits, system.reached());
    case vx::NoticeEnd::no_input:
      if (vx::stop_signal() != 0) return 128 + vx::stop_signal();
      std::fputs("m-kiosk: the input ended before the notice was read.\n", stderr);
      return 1;
  }
  system.set_limits({});
  return std::nullopt;
}

// The menu cycle in the session folder; returns m's exit status.
int run_cycle(const Settings& settings, const vx::SessionFolder& session,
              std::vector<std::string> positions) {
  vx::TerminalState terminal;
  vx::TerminalSystem system(terminal, vx::locale_is_utf8(), settings.kiosk);
  // A kiosk's limits count from the session's start; elsewhere there are
  // none.
  const vx::MachineSettings no_limits;
  const vx::MachineSettings& machine = settings.kiosk ? settings.machine : no_limits;
  vx::KioskLimits limits(machine.idle_logout, machine.session_limit, vx::steady_now);
  if (!machine.notice.empty()) {
    if (const std::optional<int> status = present_notice(system, limits, machine.notice)) {
      return *status;
    }
  }
  const vx::LaunchLog log(settings.log);
  const std::string script_path = session.path() + "/" + vx::kLaunchScriptName;
  vx::ChildSetup menu_setup;
  menu_setup.environment = vx::menu_environment(settings.data_file, settings.options);
  menu_setup.continue_stopped = settings.kiosk;
  menu_setup.ends_with_m = true;
  // Menus in a row that ended without a script.
  int failures = 0;
  // Wrong passwords in a row, over every menu of the session: a menu
  // started again goes on counting, so its next wait is no shorter.
  int wrong_passwords = 0;
  while (vx::stop_signal() == 0) {
    // A limit reached while m itself waited ends the session before
    // another menu starts.
    if (const vx::LimitReached reached = limits.reached(); reached != vx::LimitReached::none) {
      return limit_ended(limits, reached);
    }
    // The menu folder is checked again at every start of the menu: one that
    // was missing at first may have been made by someone else since.
    if (std::string refusal =
            settings.kiosk
                ? vx::kiosk_menu_refusal(settings.menu_folder, settings.data_file)
                : vx::menu_folder_refusal(settings.menu_folder, settings.data_file, ::getuid());
        !refusal.empty()) {
      std::fprintf(stderr, "%s\n", refusal.c_str());
      return 1;
    }
    // The menu starts in the folder that was made for the session, whatever
    // its name stands for now.
    if (!session.enter()) {
      std::fprintf(stderr, "m: cannot enter the session folder %s: %s\n", session.path().c_str(),
                   std::strerror(errno));
      return 1;
    }
    // An old script must never run after a menu that failed, so it goes
    // before the menu starts.
    if (!session.remove(vx::kLaunchScriptName)) {
      std::fprintf(stderr, "m: cannot remove the old %s: %s\n", script_path.c_str(),
                   std::strerror(errno));
      return 1;
    }
    // Nor may an old report be taken for the next menu's.
    for (const char* report : {vx::kGateReportName, vx::kIdleReportName}) {
      if (!session.remove(report)) {
        std::fprintf(stderr, "m: cannot remove the old %s/%s: %s\n", session.path().c_str(), report,
                     std::strerror(errno));
        return 1;
      }
    }
    std::vector<std::string> arguments{settings.marker};
    if (positions.size() >= 2) {
      arguments.push_back(positions[0]);
      arguments.push_back(positions[1]);
    }
    terminal.save();
    vx::ChildSetup setup = menu_setup;
    setup.environment.emplace_back(vx::kGateFailuresVariable, std::to_string(wrong_passwords));
    for (auto& variable : limits.menu_variables()) setup.environment.push_back(std::move(variable));
    // The menu ends itself at a limit; one that is held up past the
    // session's end is ended.
    if (const vx::RunLimits menu_limits = limits.menu_limits(); menu_limits.clock) {
      setup.deadline = menu_limits.deadline;
      setup.clock = menu_limits.clock;
    }
    const vx::CommandEnd end = vx::run_program(settings.menu_program, arguments, setup);
    // A menu killed by a signal could not leave its screen.
    terminal.restore(end.signal != 0 ? vx::Leftovers::screen : vx::Leftovers::none);
    // A menu that left no report (killed, or it could not write one) leaves
    // the count as it was.
    if (std::string report; session.read(vx::kGateReportName, report)) {
      if (const std::optional<vx::GateRecord> record = vx::parse_gate_report(report)) {
        for (const vx::GateFailure& failure : record->failures) log.record(failure);
        wrong_passwords = record->in_a_row;
      }
    }
    // What the menu left of the idle time goes on with a screen saver.
    if (std::string report; session.read(vx::kIdleReportName, report)) {
      limits.menu_reported(report);
    }
    if (vx::stop_signal() != 0) break;
    if (limits.any() &&
        (end.cut_off || (end.signal == 0 && end.exit_status == vx::kSessionOverStatus))) {
      // The menu's idle time, which keys in it lengthened, ends no earlier
      // than the one m counts, so when the session's time is not up the
      // idle time is.
      const vx::LimitReached reached = end.cut_off ? vx::LimitReached::session : limits.reached();
      return limit_ended(limits,
                         reached == vx::LimitReached::none ? vx::LimitReached::idle : reached);
    }
    // The user quit but the Exit to Dos entry could not be started; the menu
    // has said so. The session is over, in a kiosk too: there is nothing
    // else the user could do to leave it.
    if (end.signal == 0 && end.exit_status == vx::kQuitWithoutScriptStatus) {
      std::fprintf(stderr, "m: the Exit to Dos entry could not be started; the session ends.\n");
      return vx::kQuitWithoutScriptStatus;
    }

    std::string script;
    if (end.failed() || !session.read(vx::kLaunchScriptName, script)) {
      const std::string message =
          end.failed() ? vx::end_message("the menu", end) : "m: the menu wrote no launch script.";
      std::fprintf(stderr, "%s\n", message.c_str());
      if (!settings.kiosk) return end.failed() ? end.shell_status() : 1;
      // A kiosk has nowhere else to go, so the menu starts again on the
      // same entry; after a second failure in a row only once a key is
      // pressed, so that a menu that cannot start never spins, and on its
      // first menu, in case the positions are what it fails on.
      if (++failures >= 2) {
        positions.clear();
        system.print("Press any key to try again . . .");
        system.set_limits(limits.script_limits(false));
        if (!system.wait_key()) {
          if (system.limit_reached()) return limit_ended(limits, system.reached());
          return end.failed() ? end.shell_status() : 1;
        }
        system.set_limits({});
        limits.activity();
        system.print_line("");
      }
      continue;
    }
    failures = 0;
    // Only a script of the form the menu writes is carried out, so that no
    // line but the entry's command can reach the shell.
    const std::vector<std::string> lines = vx::split_script(script);
    if (int line = vx::first_misfit_line(lines); line != 0) {
      std::fprintf(stderr, "m: %s is not a launch script of the menu (line %d); it was not run.\n",
                   script_path.c_str(), line);
      continue;
    }
    // A screen saver's time is idle time: it cannot keep a session open.
    system.set_limits(
        limits.script_limits(limits.any() && saver_script(lines, settings.data_file)));
    // The names the script shows are in the menu folder's code page, which
    // an import may have changed since the last menu.
    system.set_code_page(vx::folder_code_page(settings.data_file));
    vx::ScriptInterpreter interpreter(system, settings.roots, session.path());
    const vx::ScriptOutcome outcome = interpreter.run(vx::parse_script(script));
    log.record(lines, outcome);
    if (system.limit_reached()) return limit_ended(limits, system.reached());
    system.set_limits({});
    // A program that returned, or a screen saver ended by a key: someone
    // is there.
    limits.activity();
    if (outcome.call_menu) {
      positions = outcome.positions;
      continue;
    }
    if (!settings.kiosk || exit_script(lines, settings.data_file)) return outcome.status;
    // Any other way out of a kiosk leads back to the menu, on the entry
    // last shown.
  }
  return 128 + vx::stop_signal();
}

// What m needs to know of a kiosk session before anything else: its
// settings, its menu, and an environment that whoever started it did not
// choose. Gives m's exit status when the session cannot start.
std::optional<int> set_up_kiosk(Settings& settings) {
  const vx::MachineSettingsLoad machine = vx::load_machine_settings();
  if (!machine.problem.empty()) {
    // A limit the administrator set must not go unnoticed: no session
    // starts until the file is mended.
    std::fprintf(stderr, "%s\nm-kiosk: the session cannot start until %s is mended.\n",
                 machine.problem.c_str(), vx::kMachineSettingsPath);
    return 1;
  }
  settings.machine = machine.settings;
  const Account account = account_of(::getpwuid(::getuid()));
  if (!account.known) {
    std::fprintf(stderr, "m-kiosk: the user id %u has no account in the password database.\n",
                 static_cast<unsigned>(::getuid()));
    return 1;
  }
  std::vector<std::string> current;
  for (char** entry = environ; *entry != nullptr; ++entry) current.emplace_back(*entry);
  const auto kept = vx::kiosk_environment(current, account.name, account.home);
  ::clearenv();
  for (const auto& [name, value] : kept) ::setenv(name.c_str(), value.c_str(), 1);

  settings.menu_folder =
      vx::system_menu_choice(settings.machine, menu_account(account, settings.machine), "", true)
          .folder;
  settings.data_file = settings.menu_folder + "/" + vx::kDataFileName;
  // A menu in the kiosk user's own folders is one that user could have
  // written: it is never used, and whoever looks after the machine hears
  // of it.
  const std::string own =
      vx::default_menu_folder(vx::process_environment()) + "/" + vx::kDataFileName;
  struct stat info {};
  if (::lstat(own.c_str(), &info) == 0) vx::LaunchLog(settings.log).record_ignored_menu(own);
  const std::map<char, std::string> roots = settings.machine.drive_roots;
  settings.roots = [roots](char drive) {
    const auto found = roots.find(drive);
    return found != roots.end() ? found->second : std::string("/");
  };
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  bool mono = false;
  bool kiosk = argc > 0 && vx::kiosk_name(argv[0]);
  bool no_log = false;
  bool ascii = false;
  bool no_mouse = false;
  bool accessible = false;
  bool version = false;
  bool which = false;
  std::vector<std::string> positions;
  // A login shell is asked to run a command with -c (ssh host command, scp);
  // a kiosk account runs nothing but its menu.
  const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
  const bool kiosk_asked = kiosk || std::find(words.begin(), words.end(), "--kiosk") != words.end();
  if (kiosk_asked && std::find(words.begin(), words.end(), "-c") != words.end()) {
    std::fputs("m-kiosk: this account runs only its menu, not commands (-c).\n", stderr);
    return 1;
  }
  const std::string own_folder = vx::executable_folder();
  const std::string help =
      help_text(own_folder.empty() ? std::string("m-kiosk (beside m)") : own_folder + "/m-kiosk");
  if (auto exit_status = vx::handle_command_line(argc, argv, "m", help.c_str(),
                                                 {{"--mono", &mono},
                                                  {"--ascii", &ascii},
                                                  {"--no-mouse", &no_mouse},
                                                  {"--accessible", &accessible},
                                                  {"--kiosk", &kiosk},
                                                  {"--no-log", &no_log},
                                                  {"--version", &version},
                                                  {"--which", &which}},
                                                 [&positions](const std::string& word) {
                                                   positions.push_back(word);
                                                   return std::string();
                                                 })) {
    return *exit_status;
  }
  if (version) {
    std::printf("m (velmarix) %s\n", vx::kVersion);
    return 0;
  }
  if (which) {
    if (positions.size() > 1) {
      std::fputs("m: --which takes one user at most\nTry 'm --help'.\n", stderr);
      return 2;
    }
    return which_menu(positions, kiosk, vx::working_directory());
  }

  Settings settings;
  settings.kiosk = kiosk;
  settings.log = !no_log;
  settings.options = vx::MenuOptions{kiosk, ascii, no_mouse, accessible};
  settings.menu_program = vx::executable_in(own_folder, "velmarix");
  if (settings.menu_program.empty()) {
    // A kiosk runs only the menu installed with it: a velmarix found on a
    // PATH that whoever started the session chose could be anything.
    if (kiosk) {
      std::fprintf(stderr, "m-kiosk: there is no velmarix beside %s; the kiosk runs no other.\n",
                   own_folder.empty() ? "m" : (own_folder + "/m").c_str());
      return 1;
    }
    settings.menu_program = "velmarix";
  }
  const std::string start = vx::working_directory();
  // Where session folders may go is read from the environment that m was
  // started with; each is checked by the trust rule before it is used.
  const std::vector<std::string> bases =
      vx::session_folder_bases(vx::process_environment(), ::getuid());
  if (kiosk) {
    if (const std::optional<int> status = set_up_kiosk(settings)) return *status;
  }
  // For the character set that script text is shown in; a kiosk's locale
  // is one of the allowed ones by now.
  std::setlocale(LC_ALL, "");
  vx::Getenv environment = vx::process_environment();
  if (kiosk) {
    if (std::string refusal = vx::kiosk_menu_refusal(settings.menu_folder, settings.data_file);
        !refusal.empty()) {
      std::fprintf(stderr, "%s\n", refusal.c_str());
      return 1;
    }
  } else {
    const Account account = account_of(::getpwuid(::getuid()));
    const vx::MenuChoice choice = vx::session_menu_choice(
        environment, [&environment, &account] { return system_choice(environment, account); });
    const std::string folder = vx::absolute_path(choice.folder, start);
    settings.menu_folder = folder;
    settings.data_file = folder + "/" + vx::kDataFileName;
    // The menu folder itself is made by the menu's first save, not here.
    if (vx::system_source(choice.source)) {
      if (const std::string why = unreadable_because(settings.data_file); !why.empty()) {
        std::fprintf(stderr, "m: cannot read the system menu %s: %s\n", settings.data_file.c_str(),
                     why.c_str());
        return 1;
      }
    }
    if (std::string refusal = vx::menu_folder_refusal(folder, settings.data_file, ::getuid());
        !refusal.empty()) {
      std::fprintf(stderr, "%s\n", refusal.c_str());
      return 1;
    }
    // Relative drive roots are taken from where m was started, not from
    // wherever a script has gone since.
    vx::DriveRoots from_environment = vx::environment_drive_roots(environment);
    settings.roots = [from_environment, start](char drive) {
      return vx::absolute_path(from_environment(drive), start);
    };
  }
  const bool mono_display = vx::monochrome_display(mono, environment, vx::terminfo_colours);
  settings.marker.assign(1, static_cast<char>(mono_display ? vx::kMonoMarker : vx::kColourMarker));

  vx::set_up_signals(kiosk);
  int status = 1;
  {
    // Folders of sessions whose m was killed go first.
    vx::remove_stale_sessions(bases, ::getuid());
    vx::SessionFolder session;
    if (!session.create(bases, ::getuid())) {
      std::fprintf(stderr, "m: cannot make a folder for the session: %s\n", std::strerror(errno));
      return 1;
    }
    status = run_cycle(settings, session, positions);
  }
  // The session folder is gone; now die of the signal that asked for it.
  if (vx::stop_signal() != 0) vx::die_of_stop_signal();
  return status;
}
