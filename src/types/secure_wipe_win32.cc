// Wiping memory on Windows.
#include <windows.h>

#include "types/secure_wipe.h"

namespace vx {

void secure_wipe(void* data, std::size_t size) {
  ::SecureZeroMemory(data, size);
}

}  // namespace vx
