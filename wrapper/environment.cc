// The wrapper's surroundings.
#include "wrapper/environment.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "protocol/launch_protocol.h"
#include "store/paths.h"

namespace vx {

namespace {

bool set(const char* value) {
  return value != nullptr && value[0] != '\0';
}

}  // namespace

Getenv process_environment() {
  return [](const char* name) -> const char* {
    const char* value = std::getenv(name);
    if (value == nullptr && std::string(name) == "HOME") {
      const passwd* entry = ::getpwuid(::getuid());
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
  std::size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    if (!make_folders(path.substr(0, slash))) return false;
  }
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

std::string executable_folder() {
  std::vector<char> buffer(4096);
  ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return std::string();
  std::string path(buffer.data(), static_cast<std::size_t>(length));
  if (path.find('/') == std::string::npos) return std::string();
  return folder_of(path);
}

std::string executable_in(const std::string& folder, const std::string& name) {
  if (folder.empty()) return std::string();
  std::string path = folder + (folder.back() == '/' ? "" : "/") + name;
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::string();
  return ::access(path.c_str(), X_OK) == 0 ? path : std::string();
}

std::vector<std::string> path_folders(const char* path) {
  std::vector<std::string> folders;
  if (path == nullptr) return folders;
  const std::string list = path;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string folder = list.substr(start, end - start);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (!folder.empty()) folders.push_back(folder);
    start = end + 1;
  }
  return folders;
}

bool folder_on_path(const std::string& folder, const Getenv& getenv) {
  for (const std::string& entry : path_folders(getenv("PATH"))) {
    if (entry == folder) return true;
  }
  return false;
}

std::string shell_quote(const std::string& text) {
  bool plain = !text.empty();
  for (char c : text) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '/' || c == '.' || c == '_' || c == '-' || c == '+' || c == ',' || c == ':' ||
              c == '=' || c == '@' || c == '%';
    if (!ok) plain = false;
  }
  return plain ? text : single_quoted(text);
}

}  // namespace vx
