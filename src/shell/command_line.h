// What a start of the program asks before the menu's console opens: help,
// the version, or the menu with the invocation its arguments give. Shared by
// the program's entry on each platform.
#pragma once

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "shell/startup.h"

namespace vx {

// What the environment tells the menu; read where the program starts.
struct StartEnvironment {
  const char* kiosk = nullptr;      // kKioskVariable, null when unset
  const char* data_file = nullptr;  // kDataFileVariable, null when unset
};

// Answers the arguments after the program's name that need no menu: --help
// prints usage and --version the version, anything but a valid invocation
// the invocation error, all on out; the exit status is returned then. Else
// returns the invocation to run, with what the environment says.
std::variant<int, Invocation> read_command_line(const std::vector<std::string>& args,
                                                const StartEnvironment& environment,
                                                const char* usage, std::FILE* out);

}  // namespace vx
