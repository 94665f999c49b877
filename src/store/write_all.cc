// The whole-buffer write.
#include "store/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace vx {

bool write_all(int fd, const void* data, std::size_t size) {
  auto bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    // Zero counts as failure too, as retrying it could loop forever; earlier parts stay written.
    if (written <= 0) return false;
    // If 3 of 10 bytes went, 7 remain from offset 3.
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace vx
