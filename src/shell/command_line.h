// What a start of the program asks before the menu's console opens: help,
// the version, or the menu with the invocation its arguments give. Shared by
// the program's entry on each platform.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "shell/startup.h"

namespace vx {

// What the environment tells the menu; read where the program starts.
struct StartEnvironment {
  const char* kiosk = nullptr;          // kKioskVariable, null when unset
  const char* data_file = nullptr;      // kDataFileVariable, null when unset
  const char* gate_failures = nullptr;  // kGateFailuresVariable, null when unset
  const char* idle_logout = nullptr;    // kIdleLogoutVariable, null when unset
  const char* idle_left = nullptr;      // kIdleLeftVariable, null when unset
  const char* session_left = nullptr;   // kSessionLeftVariable, null when unset
  const char* accessible = nullptr;     // kAccessibleVariable, null when unset
};

// The answer to arguments that need no menu: the text for standard output
// and the exit status.
struct StartAnswer {
  std::string text;
  int status = 0;
};

// Reads the arguments after the program's name: --help answers with usage,
// --version with the version, anything but a valid invocation with the
// invocation error. Else returns the invocation to run, with what the
// environment says.
std::variant<StartAnswer, Invocation> read_command_line(const std::vector<std::string>& args,
                                                        const StartEnvironment& environment,
                                                        const char* usage);

}  // namespace vx
