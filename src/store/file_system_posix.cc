// The data file's system calls on POSIX.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <type_traits>

#include "store/file_system.h"
#include "store/lock_file_posix.h"
#include "store/paths.h"
#include "store/read_file.h"
#include "store/replace_file.h"

namespace vx {

namespace {

constexpr mode_t kPrivateMode = 0600;
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// Whether a lock file may stay: this user's own regular file, mode 0600.
bool lock_in_order(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & 07777) == kPrivateMode;
}

}  // namespace

int open_save_lock(int folder, const std::string& name) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    int fd = ::openat(folder, name.c_str(), O_RDWR | kOpenFlags);
    if (fd >= 0 && lock_in_order(fd)) return fd;
    if (fd >= 0) {
      ::close(fd);
      // Another user's lock, or one that others could open: a new one
      // takes its place; whoever holds the old one holds nothing.
      if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) return -1;
    } else if (errno == ELOOP || errno == EACCES || errno == ENXIO || errno == EISDIR) {
      // A link, a file this user may not open, a FIFO or device socket.
      if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) return -1;
    } else if (errno != ENOENT) {
      return -1;
    }
    fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, kPrivateMode);
    // Made meanwhile by another session: open that one.
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return -1;
    // The umask may have taken bits away.
    if (::fchmod(fd, kPrivateMode) != 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return -1;
    }
    return fd;
  }
  errno = EEXIST;
  return -1;
}

bool read_current_file(const std::string& path, std::size_t limit, bool& exists, Bytes& bytes,
                       int& error) {
  exists = false;
  bytes.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = errno;
    // A link to a missing file is not a missing file: it is never replaced.
    struct stat link {};
    if (errno == ENOENT && ::lstat(path.c_str(), &link) != 0) return true;
    exists = true;
    return false;
  }
  exists = true;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? EISDIR : ENODEV;
    ::close(fd);
    return false;
  }
  const auto size = static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 0);
  error = read_up_to(fd, limit, bytes, size);
  ::close(fd);
  if (error != 0) {
    bytes.clear();
    return false;
  }
  return true;
}

LockFile::~LockFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

int LockFile::open(const std::string& lock_path, const std::string&) {
  const int folder = ::open(folder_of(lock_path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return errno;
  const int fd = open_save_lock(folder, base_name(lock_path));
  const int error = errno;
  ::close(folder);
  if (fd < 0) return error;
  handle_ = fd;
  return 0;
}

LockAttempt LockFile::try_lock(int& error) {
  if (::flock(static_cast<int>(handle_), LOCK_EX | LOCK_NB) == 0) return LockAttempt::held;
  if (errno == EWOULDBLOCK || errno == EINTR) return LockAttempt::busy;
  error = errno;
  return LockAttempt::failed;
}

void remove_stale_temporaries(const std::string& path) {
  const std::string folder = folder_of(path);
  const std::string pattern = base_name(temporary_pattern(path));
  const std::string prefix = pattern.substr(0, pattern.size() - 6);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() != pattern.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string full = folder + "/" + name;
    struct stat info {};
    if (::lstat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()) {
      ::unlink(full.c_str());
    }
  }
  ::closedir(dir);
}

int make_missing_folders(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0 || folder == "/" || folder == ".") return 0;
  if (const int error = make_missing_folders(folder_of(folder)); error != 0) return error;
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

int open_for_reading(const std::string& name) {
  if (name == "-") return 0;
  return ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
}

}  // namespace vx
