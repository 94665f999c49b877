// The menu program: one start serves one choice, which it leaves in
// "batch.bat" for the wrapper to run.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "protocol/launch_protocol.h"
#include "screen/console.h"
#include "screen/terminal_backend.h"
#include "shell/startup.h"
#include "types/version.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Asked by a person, not by m: m's first argument is the display marker.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "--version")) {
    if (args[0] == "--help") {
      std::fputs(vx::kUsage, stdout);
    } else {
      std::printf("velmarix %s\n", vx::kVersion);
    }
    return 0;
  }
  std::optional<vx::Invocation> invocation = vx::parse_invocation(args);
  if (!invocation) {
    std::fputs(vx::kInvocationError, stdout);
    return 1;
  }
  // The environment is read here alone; the menu gets what it says.
  const char* kiosk = std::getenv(vx::kKioskVariable);
  invocation->kiosk = kiosk != nullptr && kiosk[0] != '\0';
  // The data file of this run: where `m` said it is, else "velmarix.dat" in
  // the current folder.
  const char* data_file = std::getenv(vx::kDataFileVariable);
  if (data_file != nullptr && data_file[0] != '\0') invocation->data_file = data_file;
  // The user's own locale, whatever its character set: typed characters are
  // decoded and glyphs written in it.
  std::setlocale(LC_CTYPE, "");
  const vx::TerminalOptions options = vx::TerminalOptions::from(
      std::getenv("TERM"), std::getenv(vx::kAsciiVariable), std::getenv(vx::kMouseVariable));
  std::string error;
  std::unique_ptr<vx::TerminalBackend> terminal = vx::TerminalBackend::open(options, error);
  if (!terminal) {
    std::fprintf(stderr, "velmarix: %s\n", error.c_str());
    return 2;
  }
  vx::Console console(*terminal);
  const int status = vx::run_menu(console, *invocation);
  terminal->restore();
  return status;
}
