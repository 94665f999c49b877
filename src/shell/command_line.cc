// The command line and the environment of one start.
#include "shell/command_line.h"

#include "types/version.h"

namespace vx {

std::variant<int, Invocation> read_command_line(const std::vector<std::string>& args,
                                                const StartEnvironment& environment,
                                                const char* usage, std::FILE* out) {
  // Asked by a person, not by the wrapper: its first argument is the
  // display marker.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "--version")) {
    if (args[0] == "--help") {
      std::fputs(usage, out);
    } else {
      std::fprintf(out, "velmarix %s\n", kVersion);
    }
    return 0;
  }
  std::optional<Invocation> invocation = parse_invocation(args);
  if (!invocation) {
    std::fputs(kInvocationError, out);
    return 1;
  }
  invocation->kiosk = environment.kiosk != nullptr && environment.kiosk[0] != '\0';
  // The data file of this run: where the wrapper said it is, else
  // "velmarix.dat" in the current folder.
  if (environment.data_file != nullptr && environment.data_file[0] != '\0') {
    invocation->data_file = environment.data_file;
  }
  return *std::move(invocation);
}

}  // namespace vx
