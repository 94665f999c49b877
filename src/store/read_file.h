// Reading what an open file holds, up to a limit, for every reader of the
// tree: the data file, the hash file, a text source and a launch script.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

namespace vx {

// Appends to `out` what `fd` holds from its current offset, stopping at the
// end of the file or after `limit` bytes; a caller who must tell that a file
// is longer than it accepts passes one byte more than that. `size_hint`, the
// file's size when known, sizes the buffer for one pass. Gives 0, or the
// errno value of a failed read (`out` then holds what came before it).
// `Buffer` is a std::string or Bytes.
template <typename Buffer>
int read_up_to(int fd, std::size_t limit, Buffer& out, std::size_t size_hint = 0) {
  std::size_t got = out.size();
  const std::size_t end = got + limit < got ? static_cast<std::size_t>(-1) : got + limit;
  out.resize(std::min(got + std::max<std::size_t>(size_hint + 1, 4096), end));
  while (got < end) {
    if (got == out.size()) out.resize(std::min(end, got + std::max<std::size_t>(got, 4096)));
    const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      out.resize(got);
      return error;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return 0;
}

}  // namespace vx
