// How a program ended, in m's words.
#include "wrapper/command_end.h"

#include <cstring>

namespace vx {

// Words a program's end for the user, looking at the signal before the exit status, which is 0 for
// a program that a signal ended.
std::string signal_description(int signal_number) {
  const char* description = ::sigdescr_np(signal_number);
  return description != nullptr ? description : "unknown signal";
}

std::string end_message(const std::string& what, const CommandEnd& end) {
  if (end.signal != 0) {
    return "m: " + what + " was ended by signal " + std::to_string(end.signal) + " (" +
           signal_description(end.signal) + ").";
  }
  // Status 127 has to be tested before the general non-zero case, which would take it too.
  if (end.exit_status == 127) return "m: " + what + " was not found (status 127).";
  if (end.exit_status != 0) {
    return "m: " + what + " ended with status " + std::to_string(end.exit_status) + ".";
  }
  return std::string();
}

}  // namespace vx
