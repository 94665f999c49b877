// The machine's own settings, in /etc/velmarix.conf: what the administrator
// decides for every session of the machine, kept outside any menu folder
// so that no menu, and no user, can change it.
//
// The file is lines of `key = value`. Blank lines and lines whose first
// character that is not a blank is '#' are left out; blanks around the key
// and the value do not count. A key may be given once, except the `menu`
// lines, whose key is `menu` and then `user NAME`, `group NAME` or
// `default`: there may be many, in the order they are to be tried, but each
// user, each group and the default once. An unknown key or a value that does
// not fit its key is a problem named by its line, never skipped in silence:
// a kiosk stops on it rather than run without a limit the administrator
// thinks is there.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/trust.h"

namespace vx {

// Where the machine's settings are.
inline constexpr const char* kMachineSettingsPath = "/etc/velmarix.conf";

// A `menu` line: the menu folder of the users it names.
struct MenuLine {
  enum class Names {
    user,      // menu user NAME: the account of that name
    group,     // menu group NAME: every member of the group
    everyone,  // menu default
  };
  Names names = Names::everyone;
  std::string name;  // the user's or group's; "" for everyone
  std::string folder;
  int line = 0;  // where the file gives it, for messages
};

// The key of a menu line as the file writes it: "menu group students".
std::string menu_key(const MenuLine& line);

// What a user may choose for themselves: in their own velmarix.conf, or for
// everyone in the machine's. Unset: the machine's choice, else the classic
// behaviour.
enum class KeySet { classic, extended };
struct Preferences {
  std::optional<KeySet> keys;      // keys = classic | extended
  std::optional<bool> accessible;  // accessible = yes | no
};

struct MachineSettings {
  // The kiosk's menu folder; "" for the system menu folder.
  std::string kiosk_menu;
  // A kiosk session ends after this long without a key while the menu is
  // on screen; zero for never.
  std::chrono::seconds idle_logout{0};
  // A kiosk session ends after this long, a running program with it; zero
  // for never.
  std::chrono::seconds session_limit{0};
  // A file shown once at the start of each kiosk session; "" for none.
  std::string notice;
  // The host folder that is the root of each drive a kiosk names, by its
  // lower-case letter; every other drive is /.
  std::map<char, std::string> drive_roots;
  // The menu lines, in the file's order: the first that names a user gives
  // the menu folder of a user without one of their own.
  std::vector<MenuLine> menus;
  // The preferences of every user who sets none of their own.
  Preferences preferences;
};

struct ParsedSettings {
  MachineSettings settings;
  // One line each, "line N: ...", in the file's order.
  std::vector<std::string> problems;
};

// Reads the text of a settings file. The settings of lines with a problem
// keep their defaults.
ParsedSettings parse_machine_settings(std::string_view text);

// Which keys a settings file may hold: the machine's every key, a user's
// own only the preferences.
enum class SettingsScope { machine, user };
ParsedSettings parse_settings(std::string_view text, SettingsScope scope);

// The preferences in force: each one the user set wins over the machine's.
Preferences effective_preferences(const Preferences& machine, const Preferences& user);

// A user's own settings file: $XDG_CONFIG_HOME/velmarix/velmarix.conf when
// XDG_CONFIG_HOME is absolute, else $HOME/.config/velmarix/velmarix.conf
// (both given as found, nullptr when unset); on Windows
// %APPDATA%\velmarix\velmarix.conf, `config_home` being APPDATA there.
// "" when neither names a folder.
std::string user_settings_path(const char* config_home, const char* home);

// A duration as the file writes it: a whole number of minutes ("15"), or a
// number with s, m or h after it ("90s", "2h"); at most a week. False when
// the text is not one.
bool parse_duration(std::string_view text, std::chrono::seconds& duration);

// What came of reading the machine's settings.
struct MachineSettingsLoad {
  bool found = false;  // the file exists
  MachineSettings settings;
  // Why the settings cannot be taken as they are ("" when they can): the
  // file cannot be read, anyone but root could have written it, or its
  // lines have problems (each named, one per line of this text).
  std::string problem;
};

// Reads `path`, an absolute name. The file and every folder above it must
// belong to root and be writable by nobody else (the trust rule, for root):
// whoever else could write it could lift every limit. A missing file is no
// settings at all.
MachineSettingsLoad load_machine_settings(const std::string& path = kMachineSettingsPath);

// What came of reading a user's own settings.
struct UserSettingsLoad {
  bool found = false;
  Preferences preferences;
  // Why some or all of it was not taken ("" when all was): one line each,
  // naming the file and the line.
  std::string problem;
};

// Reads the user's own settings file `path` (an absolute name), which the
// trust rule must pass for `user`, as it does a menu folder. A missing file
// is no preferences.
UserSettingsLoad load_user_settings(const std::string& path, const TrustedUser& user);

}  // namespace vx
