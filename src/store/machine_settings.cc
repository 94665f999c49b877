// Reading the machine's settings.
#include "store/machine_settings.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "store/held_files.h"
#include "store/paths.h"
#include "store/trust.h"

namespace vx {

namespace {

// read_settings_file asks for one byte more than this, so a file of exactly 65536 bytes is taken
// and a longer one shows itself by its size.
constexpr std::size_t kLongestFile = 64 * 1024;
// The limit itself is allowed: parse_duration takes 168h or 10080 minutes and refuses 169h.
constexpr std::chrono::seconds kLongestDuration = std::chrono::hours(24 * 7);

// Gives a view into the caller's text, not a copy. Dropping '\r' as a blank lets lines that end in
// CR LF parse like the others.
std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool has_control(std::string_view text) {
  for (char c : text) {
    // Without the cast, a byte from 0x80 up would be negative where char is signed and would count
    // as a control character, which would refuse names in UTF-8.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  }
  return false;
}

// An absolute name of a file or folder, as a value.
std::string absolute_name(std::string_view value, std::string& problem, const char* kind) {
  // The empty test comes first because front() needs at least one character. `problem` is written
  // only on a fault, so callers pass in an empty string and test it afterwards.
  if (value.empty() || value.front() != '/' || has_control(value)) {
    problem = std::string("must be the absolute name of a ") + kind + " (like /srv/kiosk)";
    return std::string();
  }
  // Trailing slashes go, but the loop stops at one character: "/srv/kiosk//" becomes "/srv/kiosk",
  // while "/" stays the root.
  std::string name(value);
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  return name;
}

using Setter = std::function<std::string(std::string_view, MachineSettings&)>;

// parse_duration writes `field` only when it succeeds, so a refused value leaves the setting as it
// was.
std::string duration_setter(std::string_view value, std::chrono::seconds& field) {
  if (parse_duration(value, field)) return std::string();
  return "must be minutes (like 15), or a number with s, m or h (like 90s), at most a week";
}

// The setting a key names, or nullptr for none.
const Setter* setter_for(std::string_view key) {
  // Built on the first call and not changed after that, so the pointers given out stay good.
  // std::less<> lets find take a string_view without making a string. Each setter returns "" or
  // the rest of a sentence that parse_settings puts after the key.
  static const std::map<std::string, Setter, std::less<>> setters = {
      {"kiosk_menu",
       [](std::string_view value, MachineSettings& settings) {
         std::string problem;
         // A refused value leaves this empty, since absolute_name gives "" along with the problem.
         settings.kiosk_menu = absolute_name(value, problem, "folder");
         return problem;
       }},
      {"idle_logout",
       [](std::string_view value, MachineSettings& settings) {
         return duration_setter(value, settings.idle_logout);
       }},
      {"session_limit",
       [](std::string_view value, MachineSettings& settings) {
         return duration_setter(value, settings.session_limit);
       }},
      {"keys",
       [](std::string_view value, MachineSettings& settings) {
         if (value == "classic" || value == "extended") {
           settings.preferences.keys = value == "classic" ? KeySet::classic : KeySet::extended;
           return std::string();
         }
         return std::string("must be classic or extended");
       }},
      {"accessible",
       [](std::string_view value, MachineSettings& settings) {
         if (value == "yes" || value == "no") {
           settings.preferences.accessible = value == "yes";
           return std::string();
         }
         return std::string("must be yes or no");
       }},
      {"notice",
       [](std::string_view value, MachineSettings& settings) {
         std::string problem;
         settings.notice = absolute_name(value, problem, "file");
         return problem;
       }},
  };
  if (const auto found = setters.find(key); found != setters.end()) return &found->second;
  return nullptr;
}

// drive_a to drive_z: the root folder of that drive.
bool drive_key(std::string_view key, char& drive) {
  // The length test makes key[6] safe to read. `drive` is written before its range is checked, so
  // it means something only when the result is true; "drive_C" is refused because only small
  // letters pass.
  if (key.size() != 7 || key.substr(0, 6) != "drive_") return false;
  drive = key[6];
  return drive >= 'a' && drive <= 'z';
}

// The blank-separated words of a key.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  while (true) {
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return words;
    text.remove_prefix(start);
    // After the last word find_first_of gives npos, and min turns that into the length of what is
    // left. A key "menu user  ann" gives "menu", "user" and "ann", however many blanks stand
    // between them.
    const std::size_t end = std::min(text.find_first_of(" \t"), text.size());
    words.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
}

// Whether a key is a menu line's: the word "menu" and what follows it.
bool is_menu_key(std::string_view key) {
  // The whole first word is compared, so "menus" is left to the ordinary settings. "menu" alone
  // does count, and add_menu_line then reports it as an unknown menu line.
  const std::vector<std::string_view> words = words_of(key);
  return !words.empty() && words.front() == "menu";
}

// Whether `name` can be the name of an account or a group as useradd and
// groupadd take it: letters, digits, '.', '_' and '-', not '-' first (it
// would read as an option), and a '$' at the end (machine accounts).
bool account_name(std::string_view name) {
  if (name.empty() || name.size() > 256 || name.front() == '-') return false;
  // Just one '$' is taken off: "host$" is checked as "host", "a$b" fails in the loop, and a lone
  // "$" becomes empty, which the next test refuses.
  if (name.back() == '$') name.remove_suffix(1);
  if (name.empty()) return false;
  for (char c : name) {
    const bool fits = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '_' || c == '-';
    if (!fits) return false;
  }
  return true;
}

// Where the menu lines seen so far are, by key; and the default's line.
struct MenuLinesGiven {
  std::map<std::string, int, std::less<>> keys;
  // 0 stands for no default yet, as lines are numbered from 1.
  int default_line = 0;
};

// Reads one menu line into `parsed`, or names its problem.
void add_menu_line(std::string_view key, std::string_view value, const std::string& where,
                   int number, MenuLinesGiven& given, ParsedSettings& parsed) {
  const std::vector<std::string_view> words = words_of(key);
  MenuLine line;
  line.line = number;
  if (words.size() == 2 && words[1] == "default") {
    line.names = MenuLine::Names::everyone;
  } else if (words.size() == 3 && (words[1] == "user" || words[1] == "group")) {
    line.names = words[1] == "user" ? MenuLine::Names::user : MenuLine::Names::group;
    if (!account_name(words[2])) {
      // A name with control characters is shown as "?", so that none of them gets into the
      // message.
      const std::string shown = has_control(words[2]) ? std::string("?") : std::string(words[2]);
      parsed.problems.push_back(where + "\"" + shown + "\" cannot be a " + std::string(words[1]) +
                                " name: use letters, digits, '.', '_' and '-', not '-' first");
      return;
    }
    line.name = std::string(words[2]);
  } else {
    const std::string shown = has_control(key) ? std::string("?") : std::string(key);
    parsed.problems.push_back(where + "unknown menu line \"" + shown +
                              "\"; write menu user NAME, menu group NAME or menu default");
    return;
  }
  // menu_key writes the key with single blanks, so the same line spelled with other spacing is
  // still found to be a repeat.
  const std::string shown = menu_key(line);
  if (const auto earlier = given.keys.find(shown); earlier != given.keys.end()) {
    parsed.problems.push_back(where + shown + " is given again (first on line " +
                              std::to_string(earlier->second) + ")");
    return;
  }
  // Noted before the folder is checked, so a second line for the same name is a repeat even when
  // the first one's folder was refused.
  given.keys.emplace(shown, number);
  // Every user matches the default, so a line after it would be tried for
  // nobody: the administrator meant something else.
  if (given.default_line != 0) {
    parsed.problems.push_back(where + shown + " can never match: menu default on line " +
                              std::to_string(given.default_line) + " matches every user first");
    return;
  }
  // Also set ahead of the folder check: a default with a bad folder still makes the user and group
  // lines after it an error. A second default never gets that far, being caught above as a repeat.
  if (line.names == MenuLine::Names::everyone) given.default_line = number;
  std::string problem;
  line.folder = absolute_name(value, problem, "folder");
  if (!problem.empty()) {
    parsed.problems.push_back(where + shown + " " + problem);
    return;
  }
  // The list keeps the order of the file, which decides the line that is tried first.
  parsed.settings.menus.push_back(std::move(line));
}

}  // namespace

std::string menu_key(const MenuLine& line) {
  switch (line.names) {
    case MenuLine::Names::user:
      return "menu user " + line.name;
    case MenuLine::Names::group:
      return "menu group " + line.name;
    case MenuLine::Names::everyone:
      break;
  }
  return "menu default";
}

// "15" gives 900 seconds, "90s" gives 90 and "2h" gives 7200. `duration` is untouched when the
// result is false.
bool parse_duration(std::string_view text, std::chrono::seconds& duration) {
  std::chrono::seconds unit = std::chrono::minutes(1);
  if (!text.empty()) {
    switch (text.back()) {
      case 's':
        unit = std::chrono::seconds(1);
        break;
      case 'm':
        unit = std::chrono::minutes(1);
        break;
      case 'h':
        unit = std::chrono::hours(1);
        break;
      default:
        break;
    }
    // Only a unit letter is removed; any other last character stays and fails the digit test
    // below. A unit with no number, like "m", leaves nothing and is refused.
    if (text.back() == 's' || text.back() == 'm' || text.back() == 'h') text.remove_suffix(1);
  }
  // Seven digits keep the sums small: the largest, 9999999h, is 35999996400 seconds, which fits in
  // 64 bits, so the comparison with a week sees the true value. Leading zeros count towards the
  // seven.
  if (text.empty() || text.size() > 7) return false;
  long long count = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    count = count * 10 + (c - '0');
  }
  const std::chrono::seconds value = unit * count;
  if (value > kLongestDuration) return false;
  duration = value;
  return true;
}

ParsedSettings parse_machine_settings(std::string_view text) {
  return parse_settings(text, SettingsScope::machine);
}

// Each preference is decided on its own, so a user's file that gives only keys still gets the
// machine's value for accessible.
Preferences effective_preferences(const Preferences& machine, const Preferences& user) {
  return Preferences{user.keys ? user.keys : machine.keys,
                     user.accessible ? user.accessible : machine.accessible};
}

// A faulty line adds a problem and the reading goes on, so one pass reports the faults of the
// whole text and still keeps the settings from the good lines.
ParsedSettings parse_settings(std::string_view text, SettingsScope scope) {
  ParsedSettings parsed;
  std::map<std::string, int, std::less<>> given;  // key -> its line
  MenuLinesGiven menus_given;
  int number = 0;
  while (!text.empty()) {
    // Counted before blank lines and comments are skipped, so the number matches the one an editor
    // shows.
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = trimmed(text.substr(0, end));
    // A last line without a newline needs its own case: npos + 1 wraps to 0, nothing would be
    // removed and the loop would not end.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    // The first '=' divides the line, so a value may hold more of them: "notice = /srv/a=b" names
    // /srv/a=b. A '#' after the value is part of it too, as comments are known only by the start
    // of a line.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      parsed.problems.push_back(where + "not a setting; settings are written key = value");
      continue;
    }
    const std::string_view key = trimmed(line.substr(0, equals));
    const std::string_view value = trimmed(line.substr(equals + 1));
    // A user chooses for themselves only; what the machine does is root's.
    if (scope == SettingsScope::user && key != "keys" && key != "accessible") {
      const std::string shown = has_control(key) ? std::string("?") : std::string(key);
      parsed.problems.push_back(where + "\"" + shown +
                                "\" cannot be set here; a user's own file holds keys and "
                                "accessible only");
      continue;
    }
    if (is_menu_key(key)) {
      add_menu_line(key, value, where, number, menus_given, parsed);
      continue;
    }
    const std::string shown = has_control(key) ? std::string("?") : std::string(key);
    // The first line for a key stands; a later one is reported and not applied.
    if (const auto earlier = given.find(key); earlier != given.end()) {
      parsed.problems.push_back(where + shown + " is given again (first on line " +
                                std::to_string(earlier->second) + ")");
      continue;
    }
    std::string problem;
    char drive = 0;
    if (drive_key(key, drive)) {
      std::string root = absolute_name(value, problem, "folder");
      // Stored only when the name is good, so a refused drive gets no entry with an empty root.
      if (problem.empty()) parsed.settings.drive_roots[drive] = std::move(root);
    } else if (const Setter* setter = setter_for(key)) {
      problem = (*setter)(value, parsed.settings);
    } else {
      parsed.problems.push_back(where + "unknown setting \"" + shown + "\"");
      // Skips the note below, so an unknown key written twice is reported as unknown both times.
      continue;
    }
    // A known key is noted even when its value was refused, so a later line cannot quietly take
    // its place.
    given.emplace(std::string(key), number);
    if (!problem.empty()) parsed.problems.push_back(where + shown + " " + problem);
  }
  return parsed;
}

namespace {

// A settings file read for `user` by the trust rule and parsed for `scope`:
// `found` and `problem` as the loads above give them.
ParsedSettings read_settings_file(const std::string& path, const TrustedUser& user,
                                  SettingsScope scope, bool& found, std::string& problem) {
  found = false;
  TrustOutcome outcome;
  const TrustedFolder folder = TrustedFolder::open(folder_of(path), user, MakeFolders::no, outcome);
  if (!outcome.ok()) {
    // A missing folder means a missing file: `found` stays false and there is no problem to tell.
    if (outcome.result == TrustOutcome::missing) return {};
    // For a folder refused for another reason the file counts as found, so the caller does not
    // take the refusal for a machine or user without settings.
    found = true;
    problem = path + " cannot be used: " + outcome.because(path);
    return {};
  }
  const HeldRead read = read_held_file(folder, base_name(path), user, kLongestFile + 1);
  found = read.exists;
  if (!read.exists) return {};
  if (!read.distrust.empty()) {
    problem = path + " cannot be used: it " + read.distrust;
    return {};
  }
  if (read.error != 0) {
    problem = path + " cannot be read: " + std::strerror(read.error);
    return {};
  }
  if (read.bytes.size() > kLongestFile) {
    problem = path + " is longer than 64 KiB; it cannot be a settings file";
    return {};
  }
  ParsedSettings parsed = parse_settings(
      std::string_view(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()), scope);
  for (const std::string& line : parsed.problems) {
    // One problem to a line, each with the path before it. The settings parsed from the good lines
    // are returned along with them.
    if (!problem.empty()) problem += '\n';
    problem += path + ": " + line;
  }
  return parsed;
}

}  // namespace

MachineSettingsLoad load_machine_settings(const std::string& path) {
  MachineSettingsLoad load;
  // Root is the only one who may have written it, so it is judged as a
  // file of root's: owned by root, writable by nobody else, in folders
  // that are root's too.
  load.settings =
      read_settings_file(path, TrustedUser{}, SettingsScope::machine, load.found, load.problem)
          .settings;
  // `settings` can be partly filled while `problem` is not empty, so a caller has to look at both.
  return load;
}

UserSettingsLoad load_user_settings(const std::string& path, const TrustedUser& user) {
  UserSettingsLoad load;
  // Taking the preferences alone loses nothing, since the user scope refuses every key but keys
  // and accessible.
  load.preferences = read_settings_file(path, user, SettingsScope::user, load.found, load.problem)
                         .settings.preferences;
  return load;
}

}  // namespace vx
