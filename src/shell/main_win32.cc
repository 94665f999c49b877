// The menu program on the Windows console: one start serves one choice,
// which it leaves in "batch.bat" for M.BAT to run.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "protocol/launch_protocol.h"
#include "screen/console.h"
#include "screen/win32_console.h"
#include "shell/command_line.h"
#include "shell/startup.h"

namespace {

// What `velmarix --help` prints on Windows, where the wrapper is M.BAT.
constexpr const char* kWindowsUsage =
    "Usage: velmarix --help | --version\r\n"
    "The velmarix menu is started through the wrapper M.BAT, which passes it\r\n"
    "the display marker and the position of the highlight and runs the program\r\n"
    "chosen in it; run M.BAT in the menu folder. VXSETUP.COM makes a menu folder.\r\n";

// The code page the arguments were typed or written in: the console's input
// code page (the OEM code page unless chcp changed it), which cmd also reads
// batch.bat in.
UINT argument_code_page() {
  const UINT console = GetConsoleCP();
  return console != 0 ? console : GetOEMCP();
}

// The arguments after the program's name, each in the bytes of the code
// page, so that the display marker and the position characters are the
// bytes batch.bat holds whatever single-byte code page is set.
std::optional<std::vector<std::string>> arguments_in(UINT code_page) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::nullopt;
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) {
    const int size = WideCharToMultiByte(code_page, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(size > 0 ? static_cast<std::size_t>(size) : 1, '\0');
    if (size > 0) {
      WideCharToMultiByte(code_page, 0, wide[i], -1, bytes.data(), size, nullptr, nullptr);
    }
    bytes.resize(bytes.size() - 1);  // the terminating NUL
    args.push_back(std::move(bytes));
  }
  LocalFree(wide);
  return args;
}

}  // namespace

int main() {
  // The texts go out as the same bytes as on other systems: no line end is
  // changed on the way.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  const UINT code_page = argument_code_page();
  CPINFO info{};
  if (!GetCPInfo(code_page, &info) || info.MaxCharSize != 1) {
    std::fprintf(stderr,
                 "velmarix: the console's code page %u is not one of single bytes, in which the "
                 "menu's arguments are written; set one with chcp 437 (or 850).\r\n",
                 code_page);
    return 2;
  }
  std::optional<std::vector<std::string>> args = arguments_in(code_page);
  if (!args) {
    std::fputs("velmarix: cannot read the command line.\r\n", stderr);
    return 2;
  }
  // The environment is read here alone; the menu gets what it says.
  std::variant<int, vx::Invocation> start = vx::read_command_line(
      *args,
      vx::StartEnvironment{std::getenv(vx::kKioskVariable), std::getenv(vx::kDataFileVariable)},
      kWindowsUsage, stdout);
  if (const int* status = std::get_if<int>(&start)) return *status;
  std::string error;
  std::unique_ptr<vx::Win32Console> screen = vx::Win32Console::open(error);
  if (!screen) {
    std::fprintf(stderr, "velmarix: %s\r\n", error.c_str());
    return 2;
  }
  vx::Console console(*screen);
  const int status = vx::run_menu(console, std::get<vx::Invocation>(start));
  screen->restore();
  return status;
}
