// The wrapper's surroundings.
#include "wrapper/environment.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace vx {

namespace {

// Finds the menu folder, makes folders and decides between colour and monochrome. The folder and
// display decisions read variables only through the Getenv they are given, so a caller can replace
// the real environment. An empty variable counts as unset throughout the decisions here.
bool set(const char* value) {
  return value != nullptr && value[0] != '\0';
}

}  // namespace

Getenv process_environment() {
  return [](const char* name) -> const char* {
    const char* value = std::getenv(name);
    if (value == nullptr && std::string(name) == "HOME") {
      const passwd* entry = ::getpwuid(::getuid());
      // pw_dir points into storage that a later getpwuid call may overwrite, so callers should
      // copy the result before looking up again.
      if (entry != nullptr) value = entry->pw_dir;
    }
    return value;
  };
}

std::string default_menu_folder(const Getenv& getenv) {
  const char* data = getenv("XDG_DATA_HOME");
  std::string base;
  if (set(data) && data[0] == '/') {
    base = data;
  } else {
    const char* home = getenv("HOME");
    base = std::string(set(home) ? home : "") + "/.local/share";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // A base of "/" is dropped so that the result is "/velmarix" and not "//velmarix".
  return (base == "/" ? std::string() : base) + "/velmarix";
}

std::string menu_folder(const Getenv& getenv) {
  const char* home = getenv("VELMARIX_HOME");
  return set(home) ? std::string(home) : default_menu_folder(getenv);
}

std::string absolute_path(const std::string& path, const std::string& base) {
  if (path.empty() || path[0] == '/' || base.empty()) return path;
  return base + (base.back() == '/' ? "" : "/") + path;
}

bool make_folders(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  }
  // Parents are made first, by recursion: "a/b/c" asks for "a/b", which asks for "a". A slash at
  // position 0 ends it, since the root needs no making.
  std::size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    if (!make_folders(path.substr(0, slash))) return false;
  }
  // EEXIST counts as success: for a new "x/" the recursion has already made "x".
  if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return true;
  return false;
}

bool monochrome_display(bool mono_option, const Getenv& getenv,
                        const std::function<int()>& colours) {
  if (mono_option || set(getenv("NO_COLOR"))) return true;
  const char* term = getenv("TERM");
  if (!set(term) || std::string(term) == "dumb") return true;
  // Fewer than 8 colours, or none known (-1), cannot show the colour words.
  return colours() < 8;
}

}  // namespace vx
