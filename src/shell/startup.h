// Start-up and shutdown of one run, and the command line: the display marker
// and the two position characters written by the previous launch script.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "protocol/launch_protocol.h"
#include "shell/app.h"
#include "store/machine_settings.h"

namespace vx {

constexpr const char* kInvocationError =
    "\r\nYou must run this program with M.BAT!  If M.BAT does not exist, run\r\n"
    "run VXSETUP.COM!  If VXSETUP.COM does not exist, then you're out of luck.\r\n";

struct Invocation {
  bool mono = false;
  Selection selection;
  // From the environment, read in main(): `m --kiosk` sets the first, and
  // `m` names its menu folder's data file in the second.
  bool kiosk = false;
  std::string data_file = kDataFileName;
  // The session's wrong passwords in a row, from kGateFailuresVariable: set
  // by `m`, which then reads the count at the end from kGateReportName in the
  // working folder. A menu started by hand counts from 0 and reports nothing.
  std::optional<int> gate_failures;
  // The kiosk's limits (protocol/session_limits.h), set by `m`: the idle
  // limit after a key and how much of it is left at the start, and the time
  // left until the session ends. None of them for a menu started by hand.
  std::optional<std::chrono::seconds> idle_logout;
  std::optional<std::chrono::seconds> idle_left;
  std::optional<std::chrono::seconds> session_left;
  // Accessible mode asked for by kAccessibleVariable, which `m --accessible`
  // sets; the preference below can ask for it too.
  bool accessible = false;
  // The preferences in force, from the user's own settings file and the
  // machine's (read_preferences, in main()), and what start-up tells of a
  // file that was not used ("" for nothing).
  Preferences preferences;
  std::string preferences_message;
};

// The preferences of this run and what the start tells of them.
struct StartPreferences {
  Preferences preferences;
  std::string message;
};

// Reads the user's own settings file, found by `config_home` and `home` as
// user_settings_path finds it, and the machine's at `machine_path` ("" for
// none, as on Windows); the user's preferences win one by one. A user's
// file with a problem is not used at all, and the message names the
// problem: half a file would leave keys that the user did not ask for. A
// machine's file with a problem gives no preferences, in silence: m tells
// of it, and the user could not mend it.
StartPreferences read_preferences(const char* config_home, const char* home,
                                  const std::string& machine_path);

// What `velmarix --help` prints: the menu is started through `m`.
constexpr const char* kUsage =
    "Usage: velmarix --help | --version\n"
    "The velmarix menu is started through the wrapper m, which passes it the\n"
    "display marker and the position of the highlight and runs the program\n"
    "chosen in it; run m (see m(1)). vxsetup(1) makes a menu folder.\n";

// Reads the arguments after the program's name; nothing when they are not a
// valid invocation. Only the first byte of each argument counts.
std::optional<Invocation> parse_invocation(const std::vector<std::string>& args);

// Loads the data file, paints the screen, runs the main loop until a launch
// script has been written, then blanks the screen and saves the data file,
// and reports the wrong passwords when `m` asked for them.
// Returns the program's exit status: 0 after a launch script was written,
// kQuitWithoutScriptStatus when Quit could not write one,
// kSessionOverStatus when a limit of the kiosk ended the session: the menu
// then ends from whatever it waited in, with no script, and drops what a
// dialog had half done (everything finished was saved as it was made).
int run_menu(Console& console, const Invocation& invocation);

}  // namespace vx
