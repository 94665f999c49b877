// Atomic file replacement on POSIX.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "store/paths.h"
#include "store/replace_file.h"
#include "store/write_all.h"

namespace vx {

namespace {

constexpr mode_t kPrivateMode = 0600;
constexpr mode_t kSharedMode = 0644;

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
    if ((old.st_mode & S_IWUSR) == 0) return RefusalOutcome{Refusal::read_only, EACCES};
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

WriteOutcome replace_file(const std::string& path, const Bytes& bytes, FileMode mode) {
  const RefusalOutcome refused = replace_refusal(path, mode);
  if (!refused.ok()) return failed(WriteResult::cannot_create, refused.error);
  const std::string target = resolve(path, mode);
  struct stat old {};
  const bool exists = ::lstat(target.c_str(), &old) == 0;
  // A link left standing here is one that fresh_private replaces itself.
  const bool is_link = exists && S_ISLNK(old.st_mode);
  std::string temp = temporary_pattern(target);
  // mkstemp makes a new file of this user with mode 0600.
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return failed(WriteResult::cannot_create, errno);
  mode_t final_mode = kPrivateMode;
  if (mode == FileMode::keep_existing && exists && !is_link) final_mode = old.st_mode & 07777;
  if (mode == FileMode::readable_by_all) final_mode = kSharedMode;
  int error = 0;
  auto step = [&error](bool done) {
    if (!done && error == 0) error = errno != 0 ? errno : EIO;
    return done;
  };
  bool ok = step(write_all(fd, bytes.data(), bytes.size())) && step(::fsync(fd) == 0);
  // The final mode goes on last, once the contents are complete.
  if (ok && final_mode != kPrivateMode) ok = step(::fchmod(fd, final_mode) == 0);
  ok = step(::close(fd) == 0) && ok;
  ok = ok && step(::rename(temp.c_str(), target.c_str()) == 0);
  if (!ok) {
    ::unlink(temp.c_str());
    return failed(WriteResult::write_failed, error);
  }
  return WriteOutcome{};
}

WriteOutcome write_script(const std::string& path, const Bytes& bytes) {
  return replace_file(path, bytes, FileMode::fresh_private);
}

}  // namespace vx
