// Where the programs live.
#include "wrapper/program_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include "protocol/launch_protocol.h"
#include "store/paths.h"

namespace vx {

std::string executable_folder() {
  std::vector<char> buffer(4096);
  ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return std::string();
  // readlink writes no terminating NUL, so the returned length sets where the path ends.
  std::string path(buffer.data(), static_cast<std::size_t>(length));
  if (path.find('/') == std::string::npos) return std::string();
  return folder_of(path);
}

std::string executable_in(const std::string& folder, const std::string& name) {
  if (folder.empty()) return std::string();
  std::string path = folder + (folder.back() == '/' ? "" : "/") + name;
  struct stat info;
  // stat follows links, so a link to a regular file counts. The type check is needed because a
  // directory can pass the X_OK test below.
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::string();
  return ::access(path.c_str(), X_OK) == 0 ? path : std::string();
}

std::vector<std::string> path_folders(const char* path) {
  std::vector<std::string> folders;
  if (path == nullptr) return folders;
  const std::string list = path;
  std::size_t start = 0;
  // The `<=` gives an empty last entry its turn, and end + 1 then ends the loop. "/bin::/usr/bin/"
  // yields "/bin", an empty entry that is dropped, and "/usr/bin".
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
    // Compares text only: links are not resolved, and a `folder` such as "/usr/bin/" never
    // matches, since entries have lost their trailing slashes.
    if (entry == folder) return true;
  }
  return false;
}

std::string shell_quote(const std::string& text) {
  // Empty text is quoted too, as an unquoted empty word would vanish from the shell line.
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
