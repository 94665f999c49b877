// Reading the command line.
#include "wrapper/arguments.h"

#include <cstdio>

namespace vx {

// Turns the argument words into one outcome for the program: help, an error, or neither. The
// reader walks the words once and returns at the first that decides, so flags set and positionals
// taken before it keep their effect. The handler drops the program name, runs the reader and maps
// its result to a status or to nullopt.
CommandLine read_command_line(const std::vector<std::string>& words,
                              const std::vector<FlagOption>& flags, const TakePositional& take) {
  CommandLine line;
  bool options_done = false;
  for (const std::string& word : words) {
    // A size below 2 covers "" and "-", so both go to `take`; after "--" even "--help" does.
    if (options_done || word.size() < 2 || word[0] != '-') {
      line.error = take(word);
      if (!line.error.empty()) return line;
      continue;
    }
    if (word == "--help" || word == "-h") {
      line.help = true;
      return line;
    }
    if (word == "--") {
      options_done = true;
      continue;
    }
    bool known = false;
    for (const FlagOption& flag : flags) {
      if (word == flag.name) {
        *flag.value = true;
        known = true;
      }
    }
    if (!known) {
      line.error = "unknown option " + word;
      return line;
    }
  }
  return line;
}

std::optional<int> handle_command_line(int argc, char** argv, const char* program, const char* help,
                                       const std::vector<FlagOption>& flags,
                                       const TakePositional& take) {
  std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
  CommandLine line = read_command_line(words, flags, take);
  if (line.help) {
    std::fputs(help, stdout);
    return 0;
  }
  if (!line.error.empty()) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program, line.error.c_str(), program);
    return 2;
  }
  return std::nullopt;
}

}  // namespace vx
