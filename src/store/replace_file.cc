// Atomic file replacement.
#include "store/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vx {

namespace {

bool write_all(int fd, const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

WriteOutcome failed(WriteResult result, int error) {
  return WriteOutcome{result, error};
}

}  // namespace

WriteOutcome replace_file(const std::string& path, const Bytes& bytes, mode_t new_mode) {
  struct stat old {};
  bool exists = ::stat(path.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return failed(WriteResult::cannot_create, EISDIR);
  if (exists && (old.st_mode & S_IWUSR) == 0) return failed(WriteResult::cannot_create, EACCES);
  std::string temp = path + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return failed(WriteResult::cannot_create, errno);
  mode_t mode = exists ? (old.st_mode & 07777) : new_mode;
  int error = 0;
  auto step = [&error](bool done) {
    if (!done && error == 0) error = errno != 0 ? errno : EIO;
    return done;
  };
  bool ok = step(::fchmod(fd, mode) == 0);
  if (ok && exists && ::geteuid() == 0) {
    // Root keeps the file with its owner; failing that is harmless.
    (void)!::fchown(fd, old.st_uid, old.st_gid);
  }
  ok = ok && step(write_all(fd, bytes)) && step(::fsync(fd) == 0);
  ok = step(::close(fd) == 0) && ok;
  ok = ok && step(::rename(temp.c_str(), path.c_str()) == 0);
  if (!ok) {
    ::unlink(temp.c_str());
    return failed(WriteResult::write_failed, error);
  }
  return WriteOutcome{};
}

}  // namespace vx
