// Writing a buffer whole to a file descriptor: the one loop that the data
// file, the terminal's frames and signal handler, and m's terminal share.
#pragma once

#include <cstddef>
#include <string_view>

namespace vx {

// write(2) until all is written, going on after interruptions; false at the
// first error (a terminal that is gone takes nothing more). Calls nothing
// but write(2), so a signal handler may use it.
bool write_all(int fd, const void* data, std::size_t size);

inline bool write_all(int fd, std::string_view text) {
  return write_all(fd, text.data(), text.size());
}

}  // namespace vx
