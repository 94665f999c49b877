// Wiping a secret from memory: a typed password, a hashing library's work
// area. An ordinary clearing of a buffer that is not read again may be left
// out by the compiler; this one never is.
#pragma once

#include <cstddef>

namespace vx {

// Sets `size` bytes at `data` to 0.
void secure_wipe(void* data, std::size_t size);

}  // namespace vx
