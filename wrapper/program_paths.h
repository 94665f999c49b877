// Where the programs live: m's own folder, an executable in a folder, the
// folders on PATH, and a path as a shell line names it.
#pragma once

#include <string>
#include <vector>

#include "wrapper/environment.h"

namespace vx {

// The folder of the running executable (from /proc/self/exe), or "".
std::string executable_folder();
// `folder`/`name` when that is an executable file, else "".
std::string executable_in(const std::string& folder, const std::string& name);
// The folders named in a PATH value, in order and without trailing slashes;
// empty entries are left out. None when `path` is nullptr.
std::vector<std::string> path_folders(const char* path);
// Whether `folder` is one of the folders on PATH.
bool folder_on_path(const std::string& folder, const Getenv& getenv);

// `text` quoted for a POSIX shell when it needs quoting.
std::string shell_quote(const std::string& text);

}  // namespace vx
