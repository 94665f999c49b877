// Wiping memory on POSIX.
#include <string.h>

#include "types/secure_wipe.h"

namespace vx {

void secure_wipe(void* data, std::size_t size) {
  explicit_bzero(data, size);
}

}  // namespace vx
