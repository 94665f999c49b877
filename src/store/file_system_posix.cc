// The data file's system calls on POSIX.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <type_traits>

#include "store/file_system.h"
#include "store/paths.h"
#include "store/read_file.h"
#include "store/replace_file.h"

namespace vx {

namespace {

// The lock file never follows a link and is never a FIFO or a device. A new
// one takes the data file's owner and group and its mode less read for
// others; without a data file it is private.
int open_lock_file(const std::string& path, const struct stat* data) {
  constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = ::open(path.c_str(), kFlags);
    if (fd < 0 && errno == ENOENT) {
      const mode_t mode =
          data != nullptr ? ((data->st_mode & 0666 & ~S_IROTH) | S_IRUSR | S_IWUSR) : 0600;
      fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, mode);
      // Made meanwhile by another session: open that one.
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) return -1;
      // The umask may have taken bits away; root gives the file to the
      // data file's owner, whose own sessions must open it too.
      const bool owned =
          data == nullptr || ::geteuid() != 0 || ::fchown(fd, data->st_uid, data->st_gid) == 0;
      if (!owned || ::fchmod(fd, mode) != 0) {
        const int error = errno;
        ::unlink(path.c_str());
        ::close(fd);
        errno = error;
        return -1;
      }
      return fd;
    }
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      errno = EINVAL;
      return -1;
    }
    return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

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

int LockFile::open(const std::string& lock_path, const std::string& data_path) {
  struct stat data {};
  const bool data_exists = ::stat(data_path.c_str(), &data) == 0;
  const int fd = open_lock_file(lock_path, data_exists ? &data : nullptr);
  if (fd < 0) return errno;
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
