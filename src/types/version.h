// The version of velmarix, m and vxsetup, as --version prints it and the
// package is named.
#pragma once

namespace vx {

constexpr const char* kVersion = "1.0.0";

}  // namespace vx
