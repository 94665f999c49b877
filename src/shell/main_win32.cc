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
// bytes batch.bat holds whatever single-byte code page is set. A character
// the code page lacks becomes '?', never a look-alike that could pass for a
// position.
std::optional<std::vector<std::string>> arguments_in(UINT code_page) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::nullopt;
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) {
    const int size = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide[i], -1, nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(size > 0 ? static_cast<std::size_t>(size) : 1, '\0');
    if (size > 0) {
      WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide[i], -1, bytes.data(), size, nullptr,
                          nullptr);
    }
    bytes.resize(bytes.size() - 1);  // the terminating NUL
    args.push_back(std::move(bytes));
  }
  LocalFree(wide);
  return args;
}

// An environment variable's value in UTF-8, the encoding of the program's
// paths; nothing when it is unset.
std::optional<std::string> variable(const char* name) {
  const std::wstring wide_name(name, name + std::char_traits<char>::length(name));  // ASCII
  const wchar_t* value = _wgetenv(wide_name.c_str());
  if (value == nullptr) return std::nullopt;
  const int size = WideCharToMultiByte(CP_UTF8, 0, value, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, value, -1, bytes.data(), size, nullptr, nullptr);
  bytes.resize(bytes.size() - 1);  // the terminating NUL
  return bytes;
}

const char* or_null(const std::optional<std::string>& text) {
  return text ? text->c_str() : nullptr;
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
                 "velmarix: the console's code page %u has characters of more than one byte; "
                 "the menu needs one of single bytes, such as 437 (chcp 437).\r\n",
                 code_page);
    return 2;
  }
  std::optional<std::vector<std::string>> args = arguments_in(code_page);
  if (!args) {
    std::fputs("velmarix: cannot read the command line.\r\n", stderr);
    return 2;
  }
  // The environment is read here alone; the menu gets what it says.
  // A kiosk quotes typed arguments for a POSIX shell, which protects nothing
  // in cmd, so on Windows there is none; a menu that was asked to be one
  // must not start as an open one.
  const std::optional<std::string> kiosk = variable(vx::kKioskVariable);
  if (kiosk && !kiosk->empty()) {
    std::fputs(
        "velmarix: there is no kiosk on Windows, and VELMARIX_KIOSK is set; "
        "the menu does not start.\r\n",
        stderr);
    return 2;
  }
  const std::optional<std::string> data_file = variable(vx::kDataFileVariable);
  const std::optional<std::string> accessible = variable(vx::kAccessibleVariable);
  // No m runs the menu here to carry the wrong-password count from one menu
  // to the next or to log it: each menu keeps its own, and the delays stay.
  // Nor is there a kiosk session whose limits the menu would keep.
  std::variant<vx::StartAnswer, vx::Invocation> start =
      vx::read_command_line(*args,
                            vx::StartEnvironment{nullptr, or_null(data_file), nullptr, nullptr,
                                                 nullptr, nullptr, or_null(accessible)},
                            kWindowsUsage);
  if (const auto* answer = std::get_if<vx::StartAnswer>(&start)) {
    std::fwrite(answer->text.data(), 1, answer->text.size(), stdout);
    return answer->status;
  }
  // The user's own preferences in %APPDATA%; Windows has no machine's file.
  vx::Invocation& invocation = std::get<vx::Invocation>(start);
  const std::optional<std::string> app_data = variable("APPDATA");
  const vx::StartPreferences preferences =
      vx::read_preferences(or_null(app_data), nullptr, std::string());
  invocation.preferences = preferences.preferences;
  invocation.preferences_message = preferences.message;
  std::string error;
  std::unique_ptr<vx::Win32Console> screen = vx::Win32Console::open(error);
  if (!screen) {
    std::fprintf(stderr, "velmarix: %s\r\n", error.c_str());
    return 2;
  }
  vx::Console console(*screen);
  const int status = vx::run_menu(console, invocation);
  screen->restore();
  return status;
}
