// Local time on Windows.
#include "types/local_time.h"

namespace vx {

std::tm local_time(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (localtime_s(&local, &t) != 0) local = std::tm{};
  return local;
}

}  // namespace vx
