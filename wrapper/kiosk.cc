// Recognising kiosk mode and its way out.
#include "wrapper/kiosk.h"

#include <algorithm>

#include "protocol/launch_protocol.h"
#include "store/paths.h"

namespace vx {

// Recognises a kiosk start by name, recognises the launch script that leaves the kiosk, and builds
// the environment its programs get. The three parts share no state. The exit test compares against
// a freshly generated script, so it follows whatever the script writer produces for the entry. The
// environment is built from an empty list, so a variable not named here is dropped.
bool kiosk_name(const std::string& argv0) {
  std::string name = base_name(argv0);
  // Only one dash is removed, so "--m-kiosk" does not match.
  if (!name.empty() && name[0] == '-') name.erase(0, 1);
  return name == "m-kiosk";
}

bool is_exit_script(const std::vector<std::string>& lines, const ProgramEntry& exit_entry) {
  constexpr std::size_t kLoadingLine = 2;
  constexpr std::size_t kCommandLine = kCommandLineNumber - 1;
  // The location and the other arguments here are fixed values, not those of the real launch; that
  // is why only the loading line and the command line are compared below.
  const Bytes bytes = launch_script_bytes(exit_entry, "", MenuLocation{'c', ""}, true, 0, -1);
  const std::vector<std::string> expected = split_script(std::string(bytes.begin(), bytes.end()));
  if (lines.size() <= kCommandLine || expected.size() <= kCommandLine) return false;
  if (lines[kLoadingLine] != expected[kLoadingLine]) return false;
  const std::string& command = lines[kCommandLine];
  const std::string& written = expected[kCommandLine];
  // With no arguments typed the line is the entry's command and one blank;
  // typed ones follow that blank.
  if (flag_yes(exit_entry.arguments)) return command.compare(0, written.size(), written) == 0;
  // An entry that takes no arguments must match exactly, so extra text after its command means
  // this is not the exit script.
  return command == written;
}

std::vector<std::pair<std::string, std::string>> kiosk_environment(
    const std::vector<std::string>& current, const std::string& user, const std::string& home) {
  std::vector<std::pair<std::string, std::string>> kept;
  for (const std::string& entry : current) {
    const std::size_t equals = entry.find('=');
    // An entry without '=' or with an empty name, such as "=x", is skipped.
    if (equals == std::string::npos || equals == 0) continue;
    const std::string name = entry.substr(0, equals);
    const std::string value = entry.substr(equals + 1);
    bool keep = false;
    if (name == "TERM" || name == "DISPLAY" || name == "MAIL") {
      keep = true;
    } else if (name == "TZ") {
      // ":Europe/Prague" names a zone; "/home/x/zone" or ":../x" a file.
      const std::string zone = value.substr(value.compare(0, 1, ":") == 0 ? 1 : 0);
      keep = zone.compare(0, 1, "/") != 0 && zone.find("..") == std::string::npos;
    } else if (name == "LANG" || name.compare(0, 3, "LC_") == 0) {
      keep = value.find('/') == std::string::npos;
    }
    // The first of a name wins, as getenv takes it.
    if (keep && std::none_of(kept.begin(), kept.end(),
                             [&name](const auto& pair) { return pair.first == name; })) {
      kept.emplace_back(name, value);
    }
  }
  // The loop keeps none of the names added from here on, so they cannot occur twice and a client's
  // own PATH or HOME never gets through.
  kept.emplace_back("USER", user);
  kept.emplace_back("LOGNAME", user);
  kept.emplace_back("HOME", home);
  kept.emplace_back("PATH", kKioskPath);
  kept.emplace_back("SHELL", "/usr/sbin/nologin");
  kept.emplace_back("LESSSECURE", "1");
  kept.emplace_back("PAGER", "less");
  return kept;
}

}  // namespace vx
