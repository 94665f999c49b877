// Where the menu runs, on Windows.
#include <windows.h>

#include <string>

#include "launch/current_location.h"

namespace vx {

namespace {

// The folder in the code page that cmd reads batch files in; nothing when
// one of its characters is not in it.
std::optional<std::string> in_console_code_page(const std::wstring& folder) {
  UINT code_page = ::GetConsoleOutputCP();
  if (code_page == 0) code_page = ::GetOEMCP();
  const int size = static_cast<int>(folder.size());
  // UTF-8 spells everything, and takes neither the flag nor the question.
  const bool utf8 = code_page == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL defaulted = FALSE;
  BOOL* asked = utf8 ? nullptr : &defaulted;
  const int length =
      ::WideCharToMultiByte(code_page, flags, folder.data(), size, nullptr, 0, nullptr, asked);
  if (length <= 0 || defaulted) return std::nullopt;
  std::string text(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(code_page, flags, folder.data(), size, text.data(), length, nullptr, asked);
  if (defaulted) return std::nullopt;
  return text;
}

}  // namespace

std::optional<MenuLocation> current_location() {
  const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return std::nullopt;
  std::wstring folder(size, L'\0');
  const DWORD length = ::GetCurrentDirectoryW(size, folder.data());
  if (length == 0 || length >= size) return std::nullopt;
  folder.resize(length);
  const std::optional<std::string> text = in_console_code_page(folder);
  if (!text) return std::nullopt;
  return drive_location(*text);
}

}  // namespace vx
