// Where the menu runs, on Windows.
#include <windows.h>

#include <string>

#include "launch/current_location.h"
#include "store/batch_path.h"

namespace vx {

std::optional<MenuLocation> current_location() {
  const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return std::nullopt;
  std::wstring folder(size, L'\0');
  const DWORD length = ::GetCurrentDirectoryW(size, folder.data());
  if (length == 0 || length >= size) return std::nullopt;
  folder.resize(length);
  // The code page that cmd reads batch files in.
  UINT code_page = ::GetConsoleOutputCP();
  if (code_page == 0) code_page = ::GetOEMCP();
  const std::optional<std::string> text = path_in_batch(folder, code_page, BatchLife::runs_now);
  if (!text) return std::nullopt;
  return drive_location(*text);
}

}  // namespace vx
