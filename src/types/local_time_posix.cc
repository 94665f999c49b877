// Local time on POSIX.
#include "types/local_time.h"

namespace vx {

std::tm local_time(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

}  // namespace vx
