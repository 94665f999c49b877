// The session folder and the checks on the menu folder.
#include "wrapper/session.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "protocol/gate_report.h"
#include "protocol/launch_protocol.h"
#include "protocol/session_limits.h"
#include "store/read_file.h"
#include "store/replace_file.h"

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

bool trusted_base(const struct stat& info, uid_t user) {
  if (!S_ISDIR(info.st_mode)) return false;
  const bool sticky = (info.st_mode & S_ISVTX) != 0;
  const bool others_write = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if (info.st_uid == user) return sticky || !others_write;
  return info.st_uid == 0 && sticky;
}

namespace {

constexpr char kSessionPrefix[] = "m-";
constexpr std::size_t kRandomLength = 6;

bool session_name(const std::string& name) {
  return name.size() == 2 + kRandomLength && name.compare(0, 2, kSessionPrefix) == 0;
}

std::string random_characters(std::size_t count) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[16] = {};
  if (::getrandom(bytes, count, 0) != static_cast<ssize_t>(count)) {
    // No random source: the time and the process still make a name that
    // the no-replace rename below checks.
    const auto seed = static_cast<unsigned long>(::time(nullptr)) ^
                      (static_cast<unsigned long>(::getpid()) << 8) ^
                      reinterpret_cast<std::uintptr_t>(&count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
  }
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += kAlphabet[bytes[i] % (sizeof kAlphabet - 1)];
  return text;
}

// A folder below `base`, opened without following a link.
int open_folder_at(int base, const std::string& name) {
  return ::openat(base, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The names in a folder, but for . and ..
std::vector<std::string> names_in(int folder) {
  std::vector<std::string> names;
  const int copy = ::dup(folder);
  if (copy < 0) return names;
  DIR* dir = ::fdopendir(copy);
  if (dir == nullptr) {
    ::close(copy);
    return names;
  }
  // The copy shares its reading position with `folder`.
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

// Whether `name` is one of mkstemp's for a temporary file of writing
// `file`, which a menu killed while writing it leaves.
bool temporary_of(const std::string& name, const char* file) {
  const std::string pattern = temporary_pattern(file);
  const std::size_t fixed = pattern.size() - kRandomLength;
  return name.size() == pattern.size() && name.compare(0, fixed, pattern, 0, fixed) == 0 &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(fixed), name.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
         });
}

// Whether what `name` names in `at` ("": `at` itself) is where something is
// mounted. A folder of the same file system bound there has the device
// number of its surroundings, so only the kernel's mark tells; where statx
// cannot tell (kernels before 5.8), the device checks are what is left.
bool mount_point(int at, const char* name) {
#ifdef STATX_ATTR_MOUNT_ROOT
  struct statx info {};
  const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (name[0] == '\0' ? AT_EMPTY_PATH : 0);
  if (::statx(at, name, flags, 0, &info) != 0) return false;
  return (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
         (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
#else
  (void)at;
  (void)name;
  return false;
#endif
}

// Whether `name` in `folder` is a file that m or its menu makes there: the
// mark, the launch script, the wrong-password report, the idle report or a
// temporary file of writing one of the last three, as a regular file of `user` on the folder's own
// file system (`device`) and no mount point.
bool m_file(int folder, const std::string& name, dev_t device, uid_t user) {
  const bool made = name == kSessionMarkName;
  bool written = false;
  for (const char* file : {kLaunchScriptName, kGateReportName, kIdleReportName}) {
    if (name == file || temporary_of(name, file)) written = true;
  }
  if (!made && !written) return false;
  struct stat info {};
  return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(info.st_mode) && info.st_uid == user && info.st_dev == device &&
         !mount_point(folder, name.c_str());
}

// Removes the files m made in `folder`, one by one, when it holds nothing
// else; a folder inside is never entered. False, with nothing removed, when
// it holds anything else; false too when a file could not be removed.
bool remove_m_files(int folder, uid_t user) {
  struct stat own {};
  if (::fstat(folder, &own) != 0) return false;
  std::vector<std::string> names = names_in(folder);
  for (const std::string& name : names) {
    if (!m_file(folder, name, own.st_dev, user)) return false;
  }
  // The mark goes last, so that a folder left half-way still shows whose
  // it is.
  std::stable_partition(names.begin(), names.end(),
                        [](const std::string& name) { return name != kSessionMarkName; });
  for (const std::string& name : names) {
    if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) return false;
  }
  return true;
}

// Removes the folder that `held` refers to from `base`, with the files m
// made in it, when it holds nothing else: under `name`, or, when that now
// names another folder, under whatever name it was given. rmdir removes
// only an empty folder, whatever was written there meanwhile. True when it
// went.
bool remove_folder(int base, const std::string& name, int held, uid_t user) {
  if (!remove_m_files(held, user)) return false;
  struct stat mine {};
  if (::fstat(held, &mine) != 0) return false;
  auto is_mine = [&](const std::string& candidate) {
    struct stat there {};
    return ::fstatat(base, candidate.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
           there.st_dev == mine.st_dev && there.st_ino == mine.st_ino;
  };
  if (is_mine(name)) return ::unlinkat(base, name.c_str(), AT_REMOVEDIR) == 0;
  for (const std::string& other : names_in(base)) {
    if (is_mine(other)) return ::unlinkat(base, other.c_str(), AT_REMOVEDIR) == 0;
  }
  return false;
}

// The mark of the folder `folder`, opened, when the folder is a session
// folder of `user` as m makes them: the user's, mode 0700, on the file
// system of its base (`base_device`) and no mount point, holding the mark
// as a regular file of the user, mode 0600, on the same file system. -1
// otherwise.
int open_mark(int folder, dev_t base_device, uid_t user) {
  struct stat info {};
  if (::fstat(folder, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != user ||
      (info.st_mode & 07777) != 0700 || info.st_dev != base_device || mount_point(folder, "")) {
    return -1;
  }
  // Looked at before it is opened, so that nothing but a regular file is.
  struct stat seen {};
  if (::fstatat(folder, kSessionMarkName, &seen, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(seen.st_mode) || mount_point(folder, kSessionMarkName)) {
    return -1;
  }
  const int mark =
      ::openat(folder, kSessionMarkName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (mark < 0) return -1;
  struct stat opened {};
  if (::fstat(mark, &opened) != 0 || opened.st_ino != seen.st_ino || opened.st_dev != info.st_dev ||
      !S_ISREG(opened.st_mode) || opened.st_uid != user || (opened.st_mode & 07777) != 0600) {
    ::close(mark);
    return -1;
  }
  return mark;
}

// The base opened, when `user` may trust it; -1 with errno set otherwise.
int open_base(const std::string& path, uid_t user) {
  const int base = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (base < 0) return -1;
  struct stat info {};
  if (::fstat(base, &info) != 0 || !trusted_base(info, user)) {
    ::close(base);
    errno = EPERM;
    return -1;
  }
  return base;
}

}  // namespace

SessionFolder::~SessionFolder() {
  if (fd_ >= 0) {
    remove_folder(base_, name_, fd_, user_);
    ::close(fd_);
  }
  // Unlocked only once the folder is gone.
  if (mark_ >= 0) ::close(mark_);
  if (base_ >= 0) ::close(base_);
}

bool SessionFolder::create(const std::vector<std::string>& bases, uid_t user) {
  int error = ENOENT;
  for (const std::string& base_path : bases) {
    const int base = open_base(base_path, user);
    if (base < 0) {
      error = errno;
      continue;
    }
    // Made under a name that no other m takes for a session's, and locked
    // before it gets its own, so that no m starting meanwhile takes it for
    // a stale one.
    // Appended in place: GCC 12 at -O3 reports a false overlap
    // (-Wrestrict) for "." + std::string.
    std::string making = ".";
    making += kSessionPrefix;
    making += random_characters(kRandomLength);
    if (::mkdirat(base, making.c_str(), 0700) != 0) {
      error = errno;
      ::close(base);
      continue;
    }
    const int fd = open_folder_at(base, making);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_uid != user || ::fchmod(fd, 0700) != 0 ||
        ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      error = errno != 0 ? errno : EPERM;
      if (fd >= 0) ::close(fd);
      ::unlinkat(base, making.c_str(), AT_REMOVEDIR);
      ::close(base);
      continue;
    }
    // The mark makes the folder one of m's, and its lock says this m runs.
    errno = 0;
    const int mark =
        ::openat(fd, kSessionMarkName, O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat mark_info {};
    bool made = mark >= 0 && ::fstat(mark, &mark_info) == 0 && mark_info.st_uid == user &&
                ::fchmod(mark, 0600) == 0 && ::flock(mark, LOCK_EX | LOCK_NB) == 0;
    if (!made) error = errno != 0 ? errno : EPERM;
    for (int attempt = 0; made && attempt < 100; ++attempt) {
      const std::string name = kSessionPrefix + random_characters(kRandomLength);
      if (::renameat2(base, making.c_str(), base, name.c_str(), RENAME_NOREPLACE) == 0) {
        std::string shown = base_path;
        while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
        user_ = user;
        base_ = base;
        fd_ = fd;
        mark_ = mark;
        name_ = name;
        path_ = (shown == "/" ? std::string() : shown) + "/" + name;
        return true;
      }
      error = errno;
      if (error != EEXIST) break;
    }
    remove_folder(base, making, fd, user);
    if (mark >= 0) ::close(mark);
    ::close(fd);
    ::close(base);
  }
  errno = error;
  return false;
}

bool SessionFolder::enter() const {
  return ::fchdir(fd_) == 0;
}

bool SessionFolder::read(const char* name, std::string& bytes) const {
  bytes.clear();
  const int fd = ::openat(fd_, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != user_) {
    ::close(fd);
    errno = EPERM;
    return false;
  }
  // A launch script is a few hundred bytes; more is not one.
  constexpr std::size_t kLimit = 1 << 16;
  const int error = read_up_to(fd, kLimit + 1, bytes);
  ::close(fd);
  errno = error != 0 ? error : bytes.size() > kLimit ? EFBIG : 0;
  return errno == 0;
}

bool SessionFolder::remove(const char* name) const {
  return ::unlinkat(fd_, name, 0) == 0 || errno == ENOENT;
}

int remove_stale_sessions(const std::vector<std::string>& bases, uid_t user) {
  int removed = 0;
  for (const std::string& base_path : bases) {
    const int base = open_base(base_path, user);
    if (base < 0) continue;
    struct stat base_info {};
    const bool known = ::fstat(base, &base_info) == 0;
    for (const std::string& name : names_in(base)) {
      if (!known || !session_name(name)) continue;
      const int fd = open_folder_at(base, name);
      if (fd < 0) continue;
      const int mark = open_mark(fd, base_info.st_dev, user);
      // Locks that can be taken have no m behind them any more.
      if (mark >= 0 && ::flock(mark, LOCK_EX | LOCK_NB) == 0 &&
          ::flock(fd, LOCK_EX | LOCK_NB) == 0 && remove_folder(base, name, fd, user)) {
        ++removed;
      }
      if (mark >= 0) ::close(mark);
      ::close(fd);
    }
    ::close(base);
  }
  return removed;
}

}  // namespace vx
