// Paths in batch files, on Windows.
#include <windows.h>

#include <algorithm>

#include "store/batch_path.h"

namespace vx {

namespace {

bool is_ascii(const std::wstring& text) {
  return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x80; });
}

// The text in the code page; nothing when one of its characters is not in
// it (no look-alike stands in for it).
std::optional<std::string> in_code_page(const std::wstring& text, UINT code_page) {
  if (text.empty()) return std::string();
  const int size = static_cast<int>(text.size());
  // UTF-8 spells everything, and takes neither the flag nor the question.
  const bool utf8 = code_page == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL defaulted = FALSE;
  BOOL* asked = utf8 ? nullptr : &defaulted;
  const int length =
      ::WideCharToMultiByte(code_page, flags, text.data(), size, nullptr, 0, nullptr, asked);
  if (length <= 0 || defaulted) return std::nullopt;
  std::string out(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(code_page, flags, text.data(), size, out.data(), length, nullptr, asked);
  if (defaulted) return std::nullopt;
  return out;
}

// The path's short name: the path itself where the volume keeps none, ""
// when it cannot be asked (the path is not there).
std::wstring short_path(const std::wstring& path) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size =
        ::GetShortPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (size == 0) return std::wstring();
    if (size < buffer.size()) {
      buffer.resize(size);
      return buffer;
    }
    buffer.resize(size + 1);
  }
}

}  // namespace

std::optional<std::string> path_in_batch(const std::wstring& path, unsigned code_page,
                                         BatchLife life) {
  if (life == BatchLife::kept) {
    if (is_ascii(path)) return in_code_page(path, CP_UTF8);
    const std::wstring short_form = short_path(path);
    if (!short_form.empty() && is_ascii(short_form)) return in_code_page(short_form, CP_UTF8);
  }
  if (std::optional<std::string> text = in_code_page(path, code_page)) return text;
  const std::wstring short_form = short_path(path);
  if (short_form.empty() || short_form == path) return std::nullopt;
  return in_code_page(short_form, code_page);
}

}  // namespace vx
