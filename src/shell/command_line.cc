// The command line and the environment of one start.
#include "shell/command_line.h"

#include <cstring>

#include "protocol/gate_report.h"
#include "protocol/session_limits.h"
#include "types/version.h"

namespace vx {

std::variant<StartAnswer, Invocation> read_command_line(const std::vector<std::string>& args,
                                                        const StartEnvironment& environment,
                                                        const char* usage) {
  // Asked by a person, not by the wrapper: its first argument is the
  // display marker.
  if (args.size() == 1 && args[0] == "--help") return StartAnswer{usage, 0};
  if (args.size() == 1 && args[0] == "--version") {
    return StartAnswer{std::string("velmarix ") + kVersion + "\n", 0};
  }
  std::optional<Invocation> invocation = parse_invocation(args);
  if (!invocation) return StartAnswer{kInvocationError, 1};
  invocation->kiosk = environment.kiosk != nullptr && environment.kiosk[0] != '\0';
  // The data file of this run: where the wrapper said it is, else
  // "velmarix.dat" in the current folder.
  if (environment.data_file != nullptr && environment.data_file[0] != '\0') {
    invocation->data_file = environment.data_file;
  }
  invocation->gate_failures = parse_gate_count(environment.gate_failures);
  invocation->idle_logout = parse_limit_seconds(environment.idle_logout);
  invocation->idle_left = parse_limit_seconds(environment.idle_left);
  invocation->session_left = parse_limit_seconds(environment.session_left);
  // "0" turns nothing off: the preference may still ask for it.
  invocation->accessible = environment.accessible != nullptr && environment.accessible[0] != '\0' &&
                           std::strcmp(environment.accessible, "0") != 0;
  return *std::move(invocation);
}

}  // namespace vx
