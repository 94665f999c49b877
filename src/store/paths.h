// The parts of a path, by its text alone: nothing here asks the file system.
#pragma once

#include <string>

namespace vx {

// The characters that end a folder's name in a path: the slash, and on
// Windows the backslash too.
const char* path_separators();

// Everything before the last slash: "." for a name without a folder, "/" for
// a name in the root.
std::string folder_of(const std::string& path);

// Everything after the last slash: the name itself.
std::string base_name(const std::string& path);

}  // namespace vx
