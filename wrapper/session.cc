// The session folder and the checks on the menu folder.
#include "wrapper/session.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace vx {

namespace {

bool absolute(const char* path) {
  return path != nullptr && path[0] == '/';
}

}  // namespace

std::vector<std::string> session_folder_bases(const Getenv& getenv, uid_t user) {
  std::vector<std::string> bases;
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  struct stat info;
  if (absolute(runtime) && ::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) &&
      info.st_uid == user) {
    bases.push_back(runtime);
  }
  const char* temporary = getenv("TMPDIR");
  if (absolute(temporary)) bases.push_back(temporary);
  bases.push_back("/tmp");
  return bases;
}

SessionFolder::~SessionFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

bool SessionFolder::create(const std::vector<std::string>& bases) {
  int error = ENOENT;
  for (std::string base : bases) {
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string pattern = (base == "/" ? std::string() : base) + "/m-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) {
      path_ = pattern;
      return true;
    }
    error = errno;
  }
  errno = error;
  return false;
}

std::string unsafe_because(const struct stat& info, uid_t user) {
  char detail[64];
  if ((info.st_mode & S_IWOTH) != 0) {
    std::snprintf(detail, sizeof detail, "is writable by every user (mode %04o)",
                  static_cast<unsigned>(info.st_mode & 07777));
    return detail;
  }
  if (info.st_uid != 0 && info.st_uid != user) {
    std::snprintf(detail, sizeof detail, "belongs to another user (uid %u)",
                  static_cast<unsigned>(info.st_uid));
    return detail;
  }
  return std::string();
}

std::string menu_folder_refusal(const std::string& folder, const std::string& data_file,
                                uid_t user) {
  struct stat info;
  if (::stat(folder.c_str(), &info) != 0) return std::string();
  std::string why = unsafe_because(info, user);
  if (!why.empty()) return "m: refusing the menu folder " + folder + ": it " + why + ".";
  if (::stat(data_file.c_str(), &info) != 0) return std::string();
  why = unsafe_because(info, user);
  if (!why.empty()) return "m: refusing the data file " + data_file + ": it " + why + ".";
  return std::string();
}

}  // namespace vx
