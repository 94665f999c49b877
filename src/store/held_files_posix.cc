// The files of a held menu folder on POSIX: every call relative to the
// folder's descriptor.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "store/held_files.h"
#include "store/lock_file_posix.h"
#include "store/paths.h"
#include "store/read_file.h"

namespace vx {

namespace {

// O_NONBLOCK lets the open of a FIFO return at once instead of waiting for a writer, and
// O_NOFOLLOW makes a link fail with ELOOP.
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

}  // namespace

HeldRead read_held_file(const TrustedFolder& folder, const std::string& name,
                        const TrustedUser& user, std::size_t limit) {
  HeldRead read;
  const int fd = ::openat(folder.fd(), name.c_str(), O_RDONLY | kOpenFlags);
  if (fd < 0) {
    read.error = errno;
    // No such name is a valid answer, not a failure: ok() is true and exists stays false.
    if (read.error == ENOENT) {
      read.error = 0;
      return read;
    }
    read.exists = true;
    // A file this user may not read is still judged, by a descriptor that
    // opens nothing.
    const int path_fd = ::openat(folder.fd(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (path_fd >= 0) {
      // The error stays that of the failed open, such as EACCES, so a result can carry both an
      // error and a reason.
      read.distrust = distrust_reason(path_fd, user, TrustPlace::itself, folder.path_of(name));
      ::close(path_fd);
    }
    return read;
  }
  read.exists = true;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    read.error = S_ISDIR(info.st_mode) ? EISDIR : ENODEV;
    ::close(fd);
    return read;
  }
  // Judged before any byte is read and on the descriptor that reads, so a rename in between cannot
  // swap in another file.
  read.distrust = distrust_reason(fd, user, TrustPlace::itself, folder.path_of(name));
  if (!read.distrust.empty()) {
    read.error = EPERM;
    ::close(fd);
    return read;
  }
  const auto size = static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 0);
  read.error = read_up_to(fd, limit, read.bytes, size);
  ::close(fd);
  // A read that failed midway leaves no partial bytes to be taken for the file.
  if (read.error != 0) read.bytes.clear();
  return read;
}

FileStamp stamp_held_file(const TrustedFolder& folder, const std::string& name) {
  FileStamp stamp;
  struct stat info {};
  // Flags of 0 follow a link, unlike the read above; a link to a missing file therefore gives
  // ENOENT with exists false.
  if (::fstatat(folder.fd(), name.c_str(), &info, 0) != 0) {
    stamp.error = errno;
    return stamp;
  }
  stamp.exists = true;
  stamp.device = static_cast<std::uint64_t>(info.st_dev);
  stamp.file = static_cast<std::uint64_t>(info.st_ino);
  stamp.size = static_cast<std::int64_t>(info.st_size);
  stamp.written_seconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
  stamp.written_nanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
  return stamp;
}

HeldLock::~HeldLock() {
  if (fd_ >= 0) ::close(static_cast<int>(fd_));
}

int HeldLock::open(const TrustedFolder& folder, const std::string& name) {
  // Only the address is kept, for try_lock to use: the folder must outlive the tries.
  folder_ = &folder;
  name_ = name;
  const int fd = open_save_lock(folder.fd(), name);
  if (fd < 0) return errno;
  fd_ = fd;
  return 0;
}

LockAttempt HeldLock::try_lock(int& error) {
  const int fd = static_cast<int>(fd_);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK || errno == EINTR) return LockAttempt::busy;
    error = errno;
    return LockAttempt::failed;
  }
  // The lock counts only on the file that has the name now: a file that was
  // replaced while this one waited locks nothing that the next save opens.
  struct stat held {};
  struct stat named {};
  // If this descriptor is inode 10 but the name now leads to inode 11, the lock on 10 is dropped
  // and 11 is opened.
  if (::fstat(fd, &held) == 0 &&
      ::fstatat(folder_->fd(), name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
    return LockAttempt::held;
  }
  ::close(fd);
  // Cleared before the reopen, so that if it fails the destructor does not close the same number
  // twice.
  fd_ = -1;
  const int reopened = open_save_lock(folder_->fd(), name_);
  if (reopened < 0) {
    error = errno;
    return LockAttempt::failed;
  }
  fd_ = reopened;
  // The new file is open but not yet locked; busy makes the caller try again, which locks it and
  // repeats the check.
  return LockAttempt::busy;
}

void remove_stale_temporaries_at(const TrustedFolder& folder, const std::string& name) {
  const std::string pattern = base_name(temporary_pattern(name));
  // The last six characters vary: a pattern of 20 gives a prefix of 14, and a match needs that
  // prefix and 20 characters in all.
  const std::string prefix = pattern.substr(0, pattern.size() - 6);
  // A descriptor of its own, because closedir closes the one given to fdopendir and the folder's
  // must stay open.
  const int listing = ::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string found = entry->d_name;
    if (found.size() != pattern.size() || found.compare(0, prefix.size(), prefix) != 0) continue;
    struct stat info {};
    if (::fstatat(folder.fd(), found.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode) && info.st_uid == ::geteuid()) {
      ::unlinkat(folder.fd(), found.c_str(), 0);
    }
  }
  ::closedir(dir);
}

}  // namespace vx
