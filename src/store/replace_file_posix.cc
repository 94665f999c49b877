// Atomic file replacement on POSIX.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "store/paths.h"
#include "store/replace_file.h"
#include "store/write_all.h"

namespace vx {

namespace {

constexpr mode_t kPrivateMode = 0600;
constexpr mode_t kSharedMode = 0644;
constexpr int kCreateFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// Six characters for a temporary name, from the kernel's random source.
std::string random_suffix() {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // O_EXCL still refuses a name that is taken.
    const auto seed = static_cast<unsigned long>(::getpid()) * 2654435761UL ^
                      reinterpret_cast<std::uintptr_t>(&bytes);
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
      bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
    }
  }
  std::string text;
  for (unsigned char byte : bytes) text += kAlphabet[byte % (sizeof kAlphabet - 1)];
  return text;
}

WriteOutcome failed(WriteResult result, int error) {
  return WriteOutcome{result, error};
}

// The file that is to be replaced: a link's target when links are followed.
// A dangling link names its target too, so that the file is made there.
std::string resolve(const std::string& path, FileMode mode) {
  if (mode != FileMode::keep_existing) return path;
  std::string current = path;
  for (int depth = 0; depth < 16; ++depth) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    char target[PATH_MAX];
    ssize_t n = ::readlink(current.c_str(), target, sizeof target - 1);
    if (n <= 0) return current;
    std::string next(target, static_cast<std::size_t>(n));
    if (next[0] != '/') {
      std::size_t slash = current.find_last_of('/');
      if (slash != std::string::npos) next = current.substr(0, slash + 1) + next;
    }
    current = next;
  }
  return current;
}

}  // namespace

RefusalOutcome replace_refusal(const std::string& path, FileMode mode) {
  const std::string target = resolve(path, mode);
  struct stat old {};
  if (::lstat(target.c_str(), &old) == 0 && !S_ISLNK(old.st_mode)) {
    if (!S_ISREG(old.st_mode)) return RefusalOutcome{Refusal::not_a_file, EISDIR};
    if ((old.st_mode & S_IWUSR) == 0) {
      return RefusalOutcome{Refusal::read_only, EACCES, static_cast<int>(old.st_mode & 07777)};
    }
  }
  // The new file is made beside the old one; a missing folder is made in
  // the nearest one that exists.
  std::string folder = folder_of(target);
  struct stat info {};
  while (::stat(folder.c_str(), &info) != 0 && errno == ENOENT && folder != "/" && folder != ".") {
    folder = folder_of(folder);
  }
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return RefusalOutcome{Refusal::folder_not_writable, errno};
  }
  return RefusalOutcome{};
}

namespace {

// The replacement itself, in the folder `folder` (a descriptor): a new file
// made beside the old one, filled, flushed, given the old one's owner, group
// and mode where they are kept, then renamed over it.
WriteOutcome replace_in(int folder, const std::string& name, const Bytes& bytes, FileMode mode) {
  struct stat old {};
  const bool exists =
      ::fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = base_name(temporary_pattern(name));
    temp.replace(temp.size() - 6, 6, random_suffix());
    fd = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | kCreateFlags, kPrivateMode);
    if (fd < 0 && errno != EEXIST) return failed(WriteResult::cannot_create, errno);
  }
  if (fd < 0) return failed(WriteResult::cannot_create, EEXIST);
  mode_t final_mode = kPrivateMode;
  if (mode == FileMode::keep_existing && exists) final_mode = old.st_mode & 07777;
  if (mode == FileMode::readable_by_all) final_mode = kSharedMode;
  int error = 0;
  auto step = [&error](bool done) {
    if (!done && error == 0) error = errno != 0 ? errno : EIO;
    return done;
  };
  bool ok = step(write_all(fd, bytes.data(), bytes.size())) && step(::fsync(fd) == 0);
  // The old file's owner and group stay: those who could read it still can.
  // A user who may not give the file to them leaves the old file in place.
  if (ok && mode == FileMode::keep_existing && exists) {
    struct stat made {};
    ok = step(::fstat(fd, &made) == 0);
    if (ok && (made.st_uid != old.st_uid || made.st_gid != old.st_gid)) {
      const uid_t owner = made.st_uid != old.st_uid ? old.st_uid : static_cast<uid_t>(-1);
      ok = step(::fchown(fd, owner, old.st_gid) == 0);
    }
  }
  // The final mode goes on last, once the contents and owner are right.
  if (ok && final_mode != kPrivateMode) ok = step(::fchmod(fd, final_mode) == 0);
  ok = step(::close(fd) == 0) && ok;
  ok = ok && step(::renameat(folder, temp.c_str(), folder, name.c_str()) == 0);
  if (!ok) {
    ::unlinkat(folder, temp.c_str(), 0);
    return failed(WriteResult::write_failed, error);
  }
  return WriteOutcome{};
}

}  // namespace

WriteOutcome replace_file(const std::string& path, const Bytes& bytes, FileMode mode) {
  const RefusalOutcome refused = replace_refusal(path, mode);
  if (!refused.ok()) return failed(WriteResult::cannot_create, refused.error);
  const std::string target = resolve(path, mode);
  const int folder = ::open(folder_of(target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return failed(WriteResult::cannot_create, errno);
  const WriteOutcome written = replace_in(folder, base_name(target), bytes, mode);
  ::close(folder);
  return written;
}

RefusalOutcome replace_refusal_at(const TrustedFolder& folder, const std::string& name,
                                  FileMode mode) {
  struct stat old {};
  if (::fstatat(folder.fd(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
      !(S_ISLNK(old.st_mode) && mode == FileMode::fresh_private)) {
    if (!S_ISREG(old.st_mode)) return RefusalOutcome{Refusal::not_a_file, EISDIR};
    if ((old.st_mode & S_IWUSR) == 0) {
      return RefusalOutcome{Refusal::read_only, EACCES, static_cast<int>(old.st_mode & 07777)};
    }
  }
  if (::faccessat(folder.fd(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
    return RefusalOutcome{Refusal::folder_not_writable, errno};
  }
  return RefusalOutcome{};
}

WriteOutcome replace_file_at(const TrustedFolder& folder, const std::string& name,
                             const Bytes& bytes, FileMode mode) {
  const RefusalOutcome refused = replace_refusal_at(folder, name, mode);
  if (!refused.ok()) return failed(WriteResult::cannot_create, refused.error);
  return replace_in(folder.fd(), name, bytes, mode);
}

WriteOutcome write_script(const std::string& path, const Bytes& bytes) {
  return replace_file(path, bytes, FileMode::fresh_private);
}

}  // namespace vx
