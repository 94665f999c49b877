// VXSETUP.COM: makes a menu folder for the Windows console. It writes the
// wrapper "M.BAT", which starts velmarix.exe (found beside this program) and
// runs its launch scripts, and, when the folder holds no data file yet, one
// with the built-in settings or the sample menus; an existing data file is
// never changed. Then it says how to start the menu.
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "protocol/batch_wrapper.h"
#include "store/batch_path.h"
#include "store/codec.h"
#include "store/data_file.h"
#include "store/replace_file.h"
#include "types/records.h"
#include "types/version.h"
#include "windows/sample_menus.h"
#include "wrapper/arguments.h"

namespace {

const char kHelp[] =
    "Usage: VXSETUP [--sample] [--mono] [DIR]\n"
    "Makes the menu folder DIR with M.BAT, which starts the menu, and, when DIR\n"
    "holds no velmarix.dat yet, a data file with the built-in settings; an\n"
    "existing data file is never changed.\n"
    "  --sample     add sample menus to a new data file: Files, Editors, System\n"
    "               and Shell\n"
    "  --mono       a monochrome display: M.BAT tells the menu so, and a new data\n"
    "               file gets monochrome colours\n"
    "  --version    print the version\n"
    "DIR defaults to the current folder. velmarix.exe must lie beside VXSETUP.COM.\n";

constexpr const wchar_t* kMenuProgram = L"velmarix.exe";

std::wstring widen(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

std::string to_code_page(const std::wstring& wide, UINT code_page) {
  if (wide.empty()) return std::string();
  const int size = WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                      nullptr, nullptr);
  return text;
}

std::string utf8(const std::wstring& wide) {
  return to_code_page(wide, CP_UTF8);
}

// The code page that cmd reads batch files in and the menu reads its
// arguments through: the console's, or the OEM code page without a console.
UINT console_code_page() {
  const UINT code_page = GetConsoleCP();
  return code_page != 0 ? code_page : GetOEMCP();
}

// Writes UTF-8 text to standard output or error: as characters to a console,
// else in the console's output code page, as cmd's own output is.
void put(DWORD which, const std::string& text) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  std::wstring wide;
  for (wchar_t c : widen(text)) {
    if (c == L'\n') wide += L'\r';
    wide += c;
  }
  DWORD mode = 0;
  DWORD written = 0;
  if (GetConsoleMode(handle, &mode)) {
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  const UINT output_page = GetConsoleOutputCP();
  const std::string bytes = to_code_page(wide, output_page != 0 ? output_page : GetOEMCP());
  WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}
void say(const std::string& text) {
  put(STD_OUTPUT_HANDLE, text);
}
int fail(const std::string& text) {
  put(STD_ERROR_HANDLE, "VXSETUP: " + text + "\n");
  return 1;
}

// The system's words for a Win32 error code.
std::string system_message(DWORD error) {
  wchar_t* buffer = nullptr;
  const DWORD size = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = size != 0 ? std::wstring(buffer, size) : std::wstring();
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.')) {
    text.pop_back();
  }
  return text.empty() ? "error " + std::to_string(error) : utf8(text);
}

// A path the system fills in, into a buffer that grows until it fits.
template <typename Fill>
std::wstring filled_path(Fill fill) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = fill(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (size == 0) return std::wstring();
    if (size < buffer.size()) {
      buffer.resize(size);
      return buffer;
    }
    buffer.resize(std::max<std::size_t>(size + 1, buffer.size() * 2));
  }
}

std::wstring full_path(const std::wstring& path) {
  return filled_path([&path](wchar_t* out, DWORD size) {
    return GetFullPathNameW(path.c_str(), size, out, nullptr);
  });
}

std::wstring folder_of(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring joined(const std::wstring& folder, const std::wstring& name) {
  if (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) return folder + name;
  return folder + L"\\" + name;
}

// A path as the store's files take it: UTF-8, with '/' between folders,
// which the W calls take as well, since the store finds a file's folder
// (for the save lock and the temporary file beside it) by its last '/'.
std::string store_path(const std::wstring& path) {
  std::string text = utf8(path);
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  return text;
}

// Makes a folder and the missing ones above it.
bool make_folders(const std::wstring& folder, DWORD& error) {
  if (CreateDirectoryW(folder.c_str(), nullptr)) return true;
  error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return true;
    }
    return false;
  }
  const std::wstring parent = folder_of(folder);
  if (error != ERROR_PATH_NOT_FOUND || parent.empty() || parent == folder ||
      !make_folders(parent, error)) {
    return false;
  }
  if (CreateDirectoryW(folder.c_str(), nullptr)) return true;
  error = GetLastError();
  return false;
}

bool exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The system drive as a lower-case letter, for the sample entries.
char system_drive() {
  wchar_t folder[MAX_PATH];
  const UINT size = GetSystemDirectoryW(folder, MAX_PATH);
  if (size >= 2 && folder[1] == L':') {
    if (folder[0] >= L'A' && folder[0] <= L'Z') return static_cast<char>(folder[0] - L'A' + 'a');
    if (folder[0] >= L'a' && folder[0] <= L'z') return static_cast<char>(folder[0]);
  }
  return 'c';
}

// The command that starts the menu: M from the folder itself, else the
// batch file's full path, which it changes to on its own.
std::string start_command(const std::wstring& folder) {
  const std::wstring here = full_path(L".");
  if (CompareStringOrdinal(here.c_str(), -1, folder.c_str(), -1, TRUE) == CSTR_EQUAL) return "M";
  const std::string path = utf8(joined(folder, widen(vx::kBatchWrapperName)));
  return path.find_first_of(" &()[]{}^=;!'+,`~%") == std::string::npos ? path : '"' + path + '"';
}

std::vector<std::string> command_words() {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> out;
  for (int i = 1; words != nullptr && i < count; ++i) out.push_back(utf8(words[i]));
  if (words != nullptr) LocalFree(words);
  return out;
}

}  // namespace

int main() {
  bool sample = false;
  bool mono = false;
  bool version = false;
  std::vector<std::string> positionals;
  std::vector<std::string> words = command_words();
  // The Windows way of asking for help too.
  for (std::string& word : words) {
    if (word == "/?") word = "--help";
  }
  const vx::CommandLine line = vx::read_command_line(
      words, {{"--sample", &sample}, {"--mono", &mono}, {"--version", &version}},
      [&positionals](const std::string& word) -> std::string {
        if (!positionals.empty()) return "only one folder, please";
        positionals.push_back(word);
        return "";
      });
  if (line.help) {
    say(kHelp);
    return 0;
  }
  if (!line.error.empty()) {
    put(STD_ERROR_HANDLE, "VXSETUP: " + line.error + "\nTry 'VXSETUP --help'.\n");
    return 2;
  }
  if (version) {
    say(std::string("VXSETUP (velmarix) ") + vx::kVersion + "\n");
    return 0;
  }

  // The menu program first: without it the folder would be of no use.
  const std::wstring own_path =
      filled_path([](wchar_t* out, DWORD size) { return GetModuleFileNameW(nullptr, out, size); });
  const std::wstring program = joined(folder_of(own_path), kMenuProgram);
  const DWORD program_attributes = GetFileAttributesW(program.c_str());
  if (own_path.empty() || program_attributes == INVALID_FILE_ATTRIBUTES ||
      (program_attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return fail("velmarix.exe is not beside VXSETUP.COM (looked for " + utf8(program) +
                "); put the two programs in one folder.");
  }
  // cmd reads M.BAT in the console's code page of the moment it runs, which
  // chcp may change: plain ASCII is best.
  const std::string program_text =
      vx::path_in_batch(program, console_code_page(), vx::BatchLife::kept).value_or("");
  if (program_text.empty()) {
    return fail("the path " + utf8(program) + " cannot be written in the console's code page " +
                std::to_string(console_code_page()) +
                "; put the programs in a folder whose name has only ASCII characters.");
  }
  CPINFO code_page_info{};
  if (GetCPInfo(console_code_page(), &code_page_info) && code_page_info.MaxCharSize != 1) {
    say("Note: the console's code page " + std::to_string(console_code_page()) +
        " is not a single-byte code page; the menu needs one, such as 437 or 850 (chcp 437).\n");
  }

  const std::wstring folder = full_path(positionals.empty() ? L"." : widen(positionals.front()));
  DWORD error = 0;
  if (folder.empty() || !make_folders(folder, error)) {
    return fail("cannot create the folder " + utf8(folder) + ": " + system_message(error));
  }

  const std::wstring data_path = joined(folder, widen(vx::kDataFileName));
  if (const std::string problem = vx::data_file_place_problem(utf8(data_path)); !problem.empty()) {
    return fail(problem);
  }
  if (exists(data_path)) {
    say(utf8(data_path) + " already exists; it was left unchanged" +
        (sample ? " and the sample menus were not added" : "") + ".\n");
  } else {
    vx::MenuStore store =
        sample ? vx::windows_sample_store(system_drive()) : vx::default_store(vx::kColourDefaults);
    // The file's colours win over the display's defaults in the menu, so a
    // monochrome display needs monochrome colours here to show a highlight.
    if (mono) vx::set_colours(store, vx::kMonoDefaults);
    const vx::SaveOutcome saved = vx::save_store(store, store_path(data_path));
    if (!saved.ok()) {
      return fail("cannot write " + utf8(data_path) + ": " + vx::save_failure_reason(saved));
    }
    say("Made " + utf8(data_path) +
        (sample ? " with the sample menus Files, Editors, System and Shell" : "") + ".\n");
  }

  const std::wstring wrapper_path = joined(folder, widen(vx::kBatchWrapperName));
  const vx::WriteOutcome written =
      vx::replace_file(store_path(wrapper_path), vx::batch_wrapper_bytes(program_text, mono),
                       vx::FileMode::keep_existing);
  if (!written.ok()) {
    return fail("cannot write " + utf8(wrapper_path) + ": " + std::strerror(written.error));
  }
  say("Wrote " + utf8(wrapper_path) + ", which starts " + utf8(program) + ".\n");
  say("Start the menu with:\n  " + start_command(folder) + "\n");
  return 0;
}
