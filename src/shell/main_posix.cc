// The menu program: one start serves one choice, which it leaves in
// "batch.bat" for the wrapper to run.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "protocol/gate_report.h"
#include "protocol/launch_protocol.h"
#include "protocol/session_limits.h"
#include "screen/console.h"
#include "screen/terminal_backend.h"
#include "shell/command_line.h"
#include "shell/startup.h"
#include "store/machine_settings.h"

int main(int argc, char** argv) {
  // The environment is read here alone; the menu gets what it says.
  std::variant<vx::StartAnswer, vx::Invocation> start = vx::read_command_line(
      std::vector<std::string>(argv + 1, argv + argc),
      vx::StartEnvironment{std::getenv(vx::kKioskVariable), std::getenv(vx::kDataFileVariable),
                           std::getenv(vx::kGateFailuresVariable),
                           std::getenv(vx::kIdleLogoutVariable), std::getenv(vx::kIdleLeftVariable),
                           std::getenv(vx::kSessionLeftVariable),
                           std::getenv(vx::kAccessibleVariable)},
      vx::kUsage);
  if (const auto* answer = std::get_if<vx::StartAnswer>(&start)) {
    std::fwrite(answer->text.data(), 1, answer->text.size(), stdout);
    return answer->status;
  }
  vx::Invocation& invocation = std::get<vx::Invocation>(start);
  const vx::StartPreferences preferences = vx::read_preferences(
      std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), vx::kMachineSettingsPath);
  invocation.preferences = preferences.preferences;
  invocation.preferences_message = preferences.message;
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
  const int status = vx::run_menu(console, invocation);
  terminal->restore();
  return status;
}
