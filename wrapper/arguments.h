// The command lines of m and vxsetup: options without values, --help or -h,
// "--" to end the options, and positional arguments, read in order so that
// the first word that asks for help or is wrong decides.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vx {

// An option that takes no value, such as "--mono"; given, it sets `value`.
struct FlagOption {
  const char* name;
  bool* value;
};

// Takes a positional argument; returns why it cannot, or "" when it is taken.
using TakePositional = std::function<std::string(const std::string&)>;

struct CommandLine {
  bool help = false;  // --help or -h came before any error
  std::string error;  // the first usage error, "" when there is none
};

// Reads the words after the program name. A word that starts with '-' is an
// option until "--" (but "-" itself is positional, like a file name);
// everything else goes to `take`.
CommandLine read_command_line(const std::vector<std::string>& words,
                              const std::vector<FlagOption>& flags, const TakePositional& take);

// Reads `argv` and answers --help and usage errors the same way for both
// programs: the help on stdout (status 0), or "PROGRAM: ERROR" and a hint on
// stderr (status 2). Nothing when the program is to go on.
std::optional<int> handle_command_line(int argc, char** argv, const char* program, const char* help,
                                       const std::vector<FlagOption>& flags,
                                       const TakePositional& take);

}  // namespace vx
