// Taking a menu folder for root: every call by descriptor, relative to the
// held folder.
#include "wrapper/system_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "store/codec.h"
#include "store/data_file.h"
#include "store/help_file.h"
#include "store/password_file.h"
#include "store/paths.h"
#include "store/read_file.h"
#include "store/replace_file.h"
#include "store/trust.h"
#include "store/write_all.h"
#include "types/cell.h"

namespace vx {

namespace {

constexpr mode_t kFolderMode = 0755;
constexpr mode_t kFileMode = 0644;
constexpr mode_t kLockMode = 0600;
// Far more than any data file, hash file or help file holds: a file that grows past it
// while it is copied is not a menu's.
constexpr std::size_t kLargestFile = std::size_t{1} << 20;
constexpr int kReadFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// "cannot give PATH to root with mode MODE: REASON"
std::string cannot_give(const std::string& shown, mode_t mode, int error) {
  char text[32];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
  return "cannot give " + shown + " to root with mode " + text + ": " + std::strerror(error);
}

std::string cannot_open(const std::string& shown, int error) {
  return "cannot open the folder " + shown + ": " + std::strerror(error);
}

// Takes away the ACLs, which could let others write what root now owns;
// a file system without them has none to take. `removed` is set when there
// was one.
bool strip_acls(int fd, bool folder, bool& removed) {
  auto strip = [fd, &removed](const char* name) {
    // Taking away an ACL that is not there succeeds on most file systems,
    // so whether there was one is asked first.
    const bool there = ::fgetxattr(fd, name, nullptr, 0) > 0;
    if (::fremovexattr(fd, name) == 0) {
      removed = removed || there;
      return true;
    }
    return errno == ENODATA || errno == ENOTSUP || errno == EOPNOTSUPP;
  };
  // Only a folder has a default ACL, which new files would inherit.
  return strip("system.posix_acl_access") && (!folder || strip("system.posix_acl_default"));
}

// `name` with the six characters that replace_file's temporaries end in.
std::string temporary_name(const std::string& name) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6] = {};
  // O_EXCL refuses a name that is taken, whatever the bytes.
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    const auto seed = static_cast<std::uint64_t>(::getpid()) * 2654435761U ^
                      reinterpret_cast<std::uintptr_t>(&bytes);
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
      bytes[i] = static_cast<unsigned char>(seed >> (i * 7));
    }
  }
  std::string temp = temporary_pattern(name);
  for (std::size_t i = 0; i < sizeof bytes; ++i) {
    temp[temp.size() - 6 + i] = kAlphabet[bytes[i] % (sizeof kAlphabet - 1)];
  }
  return temp;
}

// The names in the folder but . and ..; an errno value or 0.
int list_names(int folder, std::vector<std::string>& names) {
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
    errno = 0;
  }
  const int error = errno;
  ::closedir(dir);
  return error;
}

}  // namespace

SystemFolder::~SystemFolder() {
  if (fd_ >= 0) ::close(fd_);
}

std::string SystemFolder::take(const std::string& path) {
  // The walk reads ".." on its own; "." and empty parts mean nothing.
  std::vector<std::string> parts;
  std::string part;
  for (char c : path + "/") {
    if (c != '/') {
      part += c;
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
      part.clear();
    } else {
      part.clear();
    }
  }
  path_.clear();
  for (const std::string& each : parts) path_ += "/" + each;
  if (parts.empty() || parts.back() == "..") {
    return "refusing " + (path_.empty() ? std::string("/") : path_) +
           ": name the menu folder itself.";
  }
  const std::string name = parts.back();
  const std::string above = folder_of(path_);

  const TrustedUser root = trusted_user(0);
  TrustOutcome outcome;
  const TrustedFolder parent =
      TrustedFolder::open(above, root, MakeFolders::readable_by_all, outcome);
  if (outcome.result == TrustOutcome::refused) {
    return "refusing " + path_ + ": " + outcome.because(path_) + ".";
  }
  if (!outcome.ok()) {
    const int error = outcome.result == TrustOutcome::missing ? ENOENT : outcome.error;
    return "cannot create the folder " + path_ + ": " + std::strerror(error);
  }
  constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  fd_ = ::openat(parent.fd(), name.c_str(), kFolderFlags);
  if (fd_ < 0 && errno == ENOENT) {
    if (::mkdirat(parent.fd(), name.c_str(), kFolderMode) == 0) {
      changed_ = true;
    } else if (errno != EEXIST) {
      return "cannot create the folder " + path_ + ": " + std::strerror(errno);
    }
    fd_ = ::openat(parent.fd(), name.c_str(), kFolderFlags);
  }
  if (fd_ < 0) return cannot_open(path_, errno);
  struct stat held {};
  if (::fstat(fd_, &held) != 0) return cannot_open(path_, errno);
  if (!S_ISDIR(held.st_mode)) return cannot_open(path_, ENOTDIR);
  // Owner first: its former owner can then change nothing, ACLs and mode
  // included. Whatever they put in it meanwhile, take_files finds.
  if (held.st_uid != 0 || held.st_gid != 0 || (held.st_mode & 07777) != kFolderMode) {
    changed_ = true;
  }
  if (::fchown(fd_, 0, 0) != 0 || !strip_acls(fd_, true, changed_) ||
      ::fchmod(fd_, kFolderMode) != 0) {
    return cannot_give(path_, kFolderMode, errno);
  }
  // The folder as m and the menu will find it, by the same rule.
  const TrustedFolder found = TrustedFolder::open(path_, root, MakeFolders::no, outcome);
  if (outcome.result == TrustOutcome::refused) {
    return "refusing " + path_ + ": " + outcome.because(path_) + ".";
  }
  if (!outcome.ok()) return cannot_open(path_, outcome.error != 0 ? outcome.error : ENOENT);
  struct stat at_path {};
  if (::fstat(found.fd(), &at_path) != 0) return cannot_open(path_, errno);
  if (at_path.st_dev != held.st_dev || at_path.st_ino != held.st_ino) {
    return "cannot open the folder " + path_ + ": it was moved meanwhile";
  }
  return std::string();
}

bool SystemFolder::holds(const char* name) const {
  struct stat info {};
  return ::fstatat(fd_, name, &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

std::string SystemFolder::take_files() {
  std::vector<std::string> names;
  if (const int error = list_names(fd_, names); error != 0) return cannot_open(path_, error);
  // Everything is judged before anything is changed.
  const TrustedUser root = trusted_user(0);
  std::vector<Entry> entries;
  for (const std::string& name : names) {
    Entry entry{name, Step::keep};
    if (std::string refusal = judge(entry, root); !refusal.empty()) return refusal;
    entries.push_back(entry);
  }
  for (const Entry& entry : entries) {
    if (std::string failure = apply(entry); !failure.empty()) return failure;
  }
  // The new names last past a crash.
  ::fsync(fd_);
  return std::string();
}

std::string SystemFolder::judge(Entry& entry, const TrustedUser& root) const {
  const std::string shown = path_ + "/" + entry.name;
  const char* name = entry.name.c_str();
  struct stat info {};
  if (::fstatat(fd_, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? std::string() : cannot_give(shown, kFileMode, errno);
  }
  if (entry.name != kDataFileName && entry.name != kHashFileName && entry.name != kHelpFileName) {
    if (info.st_uid == 0) {
      // Root's own lock stays when only root can open it, as a save keeps it.
      const bool lock_in_order = S_ISREG(info.st_mode) && (info.st_mode & 07777) == kLockMode;
      if (entry.name == kSaveLockName && !lock_in_order) entry.step = Step::remove;
    } else if (S_ISDIR(info.st_mode)) {
      return "refusing " + path_ + ": " + shown + " is a folder of another user (uid " +
             std::to_string(info.st_uid) + "); take it away first.";
    } else {
      entry.step = Step::remove;
    }
    return std::string();
  }
  if (S_ISLNK(info.st_mode)) return shown + " is a symbolic link; put the file itself there.";
  if (!S_ISREG(info.st_mode)) return shown + " is not a regular file.";
  // Another name may be anyone's file, which mode 0644 would show to all.
  if (info.st_nlink != 1) {
    return "refusing " + path_ + ": " + shown + " has " + std::to_string(info.st_nlink) +
           " hard links; put a file of its own there.";
  }
  if (static_cast<std::uintmax_t>(info.st_size) > kLargestFile) return too_large(shown);
  entry.step = Step::copy;
  if (info.st_uid == 0) {
    const int fd = ::openat(fd_, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return cannot_give(shown, kFileMode, errno);
    // Root's file that others could write may be open for writing too.
    if (distrust_reason(fd, root, TrustPlace::itself, shown).empty()) entry.step = Step::give;
    ::close(fd);
  }
  return std::string();
}

std::string SystemFolder::apply(const Entry& entry) {
  const std::string shown = path_ + "/" + entry.name;
  const char* name = entry.name.c_str();
  if (entry.step == Step::keep) return std::string();
  if (entry.step == Step::remove) {
    if (::unlinkat(fd_, name, 0) == 0) {
      changed_ = true;
    } else if (errno != ENOENT) {
      return "cannot remove " + shown + ": " + std::strerror(errno);
    }
    return std::string();
  }
  // Judged a moment ago; only root can have changed the folder since.
  const int fd = ::openat(fd_, name, kReadFlags);
  if (fd < 0) return cannot_give(shown, kFileMode, errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = S_ISREG(info.st_mode) ? errno : EISDIR;
    ::close(fd);
    return cannot_give(shown, kFileMode, error);
  }
  if (entry.step == Step::give) {
    if ((info.st_mode & 07777) != kFileMode) changed_ = true;
    const bool ok = strip_acls(fd, false, changed_) && ::fchmod(fd, kFileMode) == 0;
    const int error = errno;
    ::close(fd);
    return ok ? std::string() : cannot_give(shown, kFileMode, error);
  }
  // A new file takes the name: a descriptor that the former owner kept open
  // writes the old one, which nothing reads any more.
  Bytes bytes;
  const int read_error =
      read_up_to(fd, kLargestFile + 1, bytes, static_cast<std::size_t>(info.st_size));
  ::close(fd);
  if (read_error != 0) return cannot_give(shown, kFileMode, read_error);
  if (bytes.size() > kLargestFile) return too_large(shown);
  std::string temp;
  int out = -1;
  for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
    temp = temporary_name(entry.name);
    out = ::openat(fd_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   kLockMode);
    if (out < 0 && errno != EEXIST) return cannot_give(shown, kFileMode, errno);
  }
  if (out < 0) return cannot_give(shown, kFileMode, EEXIST);
  // The mode goes on last, once the contents and the owner are right.
  bool ok = write_all(out, bytes.data(), bytes.size()) && ::fsync(out) == 0 &&
            ::fchown(out, 0, 0) == 0 && ::fchmod(out, kFileMode) == 0;
  int error = errno;
  if (::close(out) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::renameat(fd_, temp.c_str(), fd_, name) != 0) {
    ok = false;
    error = errno;
  }
  if (ok) {
    changed_ = true;
    return std::string();
  }
  ::unlinkat(fd_, temp.c_str(), 0);
  return cannot_give(shown, kFileMode, error);
}

std::string SystemFolder::too_large(const std::string& shown) const {
  return "refusing " + path_ + ": " + shown + " is larger than " + std::to_string(kLargestFile) +
         " bytes, which no menu's file is.";
}

}  // namespace vx
