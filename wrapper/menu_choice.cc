// Choosing the menu folder of a session.
#include "wrapper/menu_choice.h"

#include <grp.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "store/codec.h"

namespace vx {

namespace {

bool set(const char* value) {
  return value != nullptr && value[0] != '\0';
}

// Any line kind other than user or group falls through to true, so a default line matches every
// account, even one with no name and no groups.
bool names(const MenuLine& line, const MenuAccount& account) {
  switch (line.names) {
    case MenuLine::Names::user:
      // The empty check keeps a line with an empty name from matching an account that has no name.
      return !account.name.empty() && line.name == account.name;
    case MenuLine::Names::group:
      return std::find(account.groups.begin(), account.groups.end(), line.name) !=
             account.groups.end();
    case MenuLine::Names::everyone:
      break;
  }
  return true;
}

}  // namespace

// Names the user's two sources and counts the rest as the system's, so a source added to the enum
// is the system's unless it is listed here.
bool system_source(MenuSource source) {
  return source != MenuSource::velmarix_home && source != MenuSource::own_folder;
}

// Order decides: a default line placed above a user line hides it. The result points into `lines`,
// so it holds only while that vector lives unchanged.
const MenuLine* first_matching_line(const std::vector<MenuLine>& lines,
                                    const MenuAccount& account) {
  for (const MenuLine& line : lines) {
    if (names(line, account)) return &line;
  }
  return nullptr;
}

MenuChoice system_menu_choice(const MachineSettings& settings, const MenuAccount& account,
                              const std::string& system_variable, bool kiosk) {
  const std::string file = kMachineSettingsPath;
  if (kiosk && !settings.kiosk_menu.empty()) {
    return {settings.kiosk_menu, MenuSource::kiosk_menu, "kiosk_menu in " + file};
  }
  if (!kiosk && !system_variable.empty()) {
    return {system_variable, MenuSource::system_variable, "VELMARIX_SYSTEM_MENU"};
  }
  // A kiosk whose kiosk_menu is empty also arrives here, with system_variable ignored.
  if (const MenuLine* line = first_matching_line(settings.menus, account)) {
    return {line->folder, MenuSource::menu_line,
            "line " + std::to_string(line->line) + " of " + file + ": " + menu_key(*line)};
  }
  return {kSystemMenuFolder, MenuSource::built_in,
          "the built-in default: no menu line of " + file + " names them"};
}

MenuChoice session_menu_choice(const Getenv& getenv, const std::function<MenuChoice()>& system) {
  if (const char* home = getenv("VELMARIX_HOME"); set(home)) {
    return {home, MenuSource::velmarix_home, "VELMARIX_HOME"};
  }
  MenuChoice own{default_menu_folder(getenv), MenuSource::own_folder, "their own menu folder"};
  // A folder without a data file (made by an older m, or by hand) hides
  // nothing: the user has no menus of their own until something is saved.
  struct stat info {};
  // lstat does not follow links, so a data file that is a dangling symbolic link still counts as
  // present.
  if (::lstat((own.folder + "/" + kDataFileName).c_str(), &info) == 0) return own;
  MenuChoice shared = system();
  // errno is read only after lstat has failed. EACCES, for one, keeps the shared folder; ENOENT
  // alone sends the user back to their own.
  if (::lstat((shared.folder + "/" + kDataFileName).c_str(), &info) == 0 || errno != ENOENT) {
    return shared;
  }
  // In brackets, since m --which puts the whole reason in parentheses.
  own.reason += ", as the system menu " + shared.folder + " holds no " + kDataFileName + " [" +
                shared.reason + "]";
  return own;
}

std::vector<std::string> member_groups(const std::string& user, gid_t primary,
                                       const std::vector<MenuLine>& lines) {
  std::vector<std::string> groups;
  if (user.empty()) return groups;
  std::vector<gid_t> ids(64);
  int count = static_cast<int>(ids.size());
  while (::getgrouplist(user.c_str(), primary, ids.data(), &count) < 0) {
    // glibc gives the number it needs; a libc that does not gets twice as
    // many each time.
    const std::size_t needed = static_cast<std::size_t>(count);
    ids.resize(needed > ids.size() ? needed : ids.size() * 2);
    // count is both input and output: it must state the new capacity before the next call. With 64
    // slots and 100 groups, a reported need of 100 resizes to 100, while a count still at 64
    // resizes to 128.
    count = static_cast<int>(ids.size());
  }
  // Cuts off the unused slots, which hold 0 and would otherwise make the user seem a member of the
  // group with id 0.
  ids.resize(static_cast<std::size_t>(count));
  for (const MenuLine& line : lines) {
    if (line.names != MenuLine::Names::group) continue;
    const group* entry = ::getgrnam(line.name.c_str());
    if (entry != nullptr && std::find(ids.begin(), ids.end(), entry->gr_gid) != ids.end()) {
      // Keeps the line's own spelling, not the entry's, because names() later compares these
      // strings with the line's name.
      groups.push_back(line.name);
    }
  }
  return groups;
}

}  // namespace vx
