// The menu program: one start serves one choice, which it leaves in
// "batch.bat" for the wrapper to run.
#include <cstdio>
#include <string>
#include <vector>

#include "screen/console.h"
#include "screen/terminal_backend.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::optional<vx::Invocation> invocation = vx::parse_invocation(args);
  if (!invocation) {
    std::fputs(vx::kInvocationError, stdout);
    return 1;
  }
  std::string error;
  std::unique_ptr<vx::TerminalBackend> terminal = vx::TerminalBackend::open(error);
  if (!terminal) {
    std::fprintf(stderr, "velmarix: %s\n", error.c_str());
    return 2;
  }
  vx::Console console(*terminal);
  const int status = vx::run_menu(console, *invocation);
  terminal->restore();
  return status;
}
