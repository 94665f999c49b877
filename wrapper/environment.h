// What the wrapper and the set-up program take from their surroundings: the
// environment, the menu folder and the display kind.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vx {

// Looks up an environment variable; nullptr when it is not set.
using Getenv = std::function<const char*(const char*)>;

// The process environment, with HOME taken from the password database when
// it is not set.
Getenv process_environment();

// The system-wide menu folder, when nothing names another (see
// menu_choice.h).
inline constexpr const char* kSystemMenuFolder = "/etc/velmarix";

// The per-user menu folder: ${XDG_DATA_HOME:-$HOME/.local/share}/velmarix.
// An XDG_DATA_HOME that is empty or not absolute is ignored.
std::string default_menu_folder(const Getenv& getenv);
// $VELMARIX_HOME when set and not empty, else the per-user folder.
std::string menu_folder(const Getenv& getenv);

// `path` made absolute against `base` (a relative path only).
std::string absolute_path(const std::string& path, const std::string& base);
// Creates the folder and every missing parent (mode 0700 for new ones).
// False with errno set when it cannot.
bool make_folders(const std::string& path);

// Whether the display is to be treated as monochrome. `colours` is asked only
// when nothing else decides: it gives the terminal's number of colours, or -1
// when that is unknown (then the display counts as monochrome too).
bool monochrome_display(bool mono_option, const Getenv& getenv,
                        const std::function<int()>& colours);

}  // namespace vx
