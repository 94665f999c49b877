// Atomic file replacement.
#include "store/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vx {

namespace {

bool write_all(int fd, const std::vector<unsigned char>& bytes) {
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

}  // namespace

WriteResult replace_file(const std::string& path, const std::vector<unsigned char>& bytes,
                         mode_t new_mode) {
  struct stat old {};
  bool exists = ::stat(path.c_str(), &old) == 0;
  if (exists && (!S_ISREG(old.st_mode) || (old.st_mode & S_IWUSR) == 0)) {
    return WriteResult::cannot_create;
  }
  std::string temp = path + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return WriteResult::cannot_create;
  mode_t mode = exists ? (old.st_mode & 07777) : new_mode;
  bool ok = ::fchmod(fd, mode) == 0;
  if (ok && exists && ::geteuid() == 0) {
    // Root keeps the file with its owner; failing that is harmless.
    (void)!::fchown(fd, old.st_uid, old.st_gid);
  }
  ok = ok && write_all(fd, bytes) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return WriteResult::write_failed;
  }
  return WriteResult::written;
}

}  // namespace vx
