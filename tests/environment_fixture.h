// An environment of a test's own, for what reads variables through a Getenv.
#pragma once

#include <map>
#include <string>

#include "wrapper/environment.h"

namespace vx::test {

// Looks names up in `values`; nullptr for a name not there. The value lives
// until the next lookup, as getenv's may.
inline Getenv fake_environment(std::map<std::string, std::string> values) {
  return [values](const char* name) -> const char* {
    static std::string value;
    auto found = values.find(name);
    if (found == values.end()) return nullptr;
    value = found->second;
    return value.c_str();
  };
}

}  // namespace vx::test
