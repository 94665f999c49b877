// What only Windows has: the code page that cmd reads the launch script in,
// the script's lines as cmd takes them, and the rights list that keeps a new
// script its user's alone. Built on every system, holding tests only on
// Windows.
#ifdef _WIN32
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "launch/current_location.h"
#include "launch/launch_script.h"
#include "menu_fixture.h"
#include "store/replace_file.h"

namespace vx {
namespace {

class Win32Platform : public test::TempDirTest {};

// The short (8.3) name of the folder `name` in the current folder, as the
// volume keeps it; the name itself where it keeps none.
std::wstring short_name(const std::wstring& name) {
  const std::wstring path = std::filesystem::absolute(name).wstring();
  wchar_t buffer[MAX_PATH];
  const DWORD size = ::GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
  if (size == 0 || size >= MAX_PATH) return name;
  const std::wstring shorter(buffer, size);
  return shorter.substr(shorter.find_last_of(L'\\') + 1);
}

// The folder is named in the console's code page: a character it has is its
// byte there. A folder with a character it lacks is named by its short name;
// on a volume that keeps none it cannot be named, so no script would come
// back to it.
TEST_F(Win32Platform, TheFolderIsNamedInTheConsolesCodePage) {
  UINT code_page = ::GetConsoleOutputCP();
  if (code_page == 0) code_page = ::GetOEMCP();
  if (code_page != 437 && code_page != 850) GTEST_SKIP() << "code page " << code_page;
  const std::filesystem::path home = std::filesystem::current_path();
  const std::wstring chinese = L"\u83dc\u5355";  // no Chinese in either code page
  std::filesystem::create_directory(home / chinese);
  const std::wstring chinese_short = short_name(chinese);
  const struct {
    std::wstring folder;
    std::optional<std::string> named;  // nothing: cannot be named
  } cases[] = {
      {L"men\u00fc", "men\x81"},      // u with diaeresis, 0x81 in both code pages
      {L"plain menu", "plain menu"},  // a blank is a byte like any other
      {chinese, chinese_short == chinese ? std::nullopt
                                         : std::optional<std::string>(std::string(
                                               chinese_short.begin(), chinese_short.end()))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.folder));
    std::filesystem::create_directory(home / c.folder);
    std::filesystem::current_path(home / c.folder);
    const std::optional<MenuLocation> here = current_location();
    std::filesystem::current_path(home);
    ASSERT_EQ(here.has_value(), c.named.has_value());
    if (!here) continue;
    const std::string tail = "\\" + *c.named;
    ASSERT_GE(here->directory.size(), tail.size());
    EXPECT_EQ(here->directory.substr(here->directory.size() - tail.size()), tail);
  }
}

// The launch script is cmd's to run: an entry's name and the menu's folder
// go into it as text, whatever they hold, and the script comes back.
TEST_F(Win32Platform, TheLaunchScriptNamesEverythingAsTextForCmd) {
  std::filesystem::create_directory("R&D 100%");
  std::filesystem::current_path("R&D 100%");
  test::Screen screen;
  ProgramEntry entry{};
  set_text(entry.name, "A&B 50% > x");
  set_text(entry.drive, "c");
  set_text(entry.execute, "echo a&b");
  set_text(entry.return_to_menu, "y");
  ASSERT_EQ(write_launch_script(screen.console, screen.app.store, entry, 1, 2, false), 1);
  const Bytes bytes = read_bytes("batch.bat");
  const std::vector<std::string> lines = split_script(std::string(bytes.begin(), bytes.end()));
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[2], "echo Loading A^&B 50%% ^> x . . .");
  EXPECT_EQ(lines[5], "echo a&b");
  const std::string back = "\\R^&D 100%%";
  ASSERT_GE(lines[7].size(), back.size());
  EXPECT_EQ(lines[7].substr(lines[7].size() - back.size()), back);
}

// Whether the program runs under wine, which answers a file's rights list
// from its Unix mode bits and keeps none that a program sets.
bool under_wine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// A script's rights list holds one entry, its user's: nobody else can change
// it before cmd runs it, also where the folder lets others write.
TEST_F(Win32Platform, AScriptIsItsUsersAlone) {
  if (under_wine()) GTEST_SKIP() << "wine keeps no rights list that a program sets";
  ASSERT_TRUE(write_script("batch.bat", {'c', 'l', 's'}).ok());
  PACL rights = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(::GetNamedSecurityInfoW(L"batch.bat", SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, &rights, nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_NE(rights, nullptr);
  EXPECT_EQ(rights->AceCount, 1);
  ACCESS_ALLOWED_ACE* entry = nullptr;
  ASSERT_NE(::GetAce(rights, 0, reinterpret_cast<void**>(&entry)), 0);
  EXPECT_EQ(entry->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);

  HANDLE token = nullptr;
  ASSERT_NE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token), 0);
  unsigned char user[256];
  DWORD size = sizeof user;
  ASSERT_NE(::GetTokenInformation(token, TokenUser, user, size, &size), 0);
  ::CloseHandle(token);
  EXPECT_NE(::EqualSid(&entry->SidStart, reinterpret_cast<TOKEN_USER*>(user)->User.Sid), 0);
  ::LocalFree(descriptor);
}

}  // namespace
}  // namespace vx
#endif
