// The system clock's seconds as the local date and time.
#pragma once

#include <cstdint>
#include <ctime>

namespace vx {

// The local calendar time of `seconds` since the epoch; all fields 0 when
// the system cannot convert it.
std::tm local_time(std::int64_t seconds);

}  // namespace vx
