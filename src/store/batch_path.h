// How a batch file names a path on Windows. cmd reads a batch file in the
// console's code page, so a path goes into one as that code page's bytes;
// a path with a character the code page lacks goes in by its short (8.3)
// name, which the file system spells without it. Windows alone has batch
// files: only Windows code includes this.
#pragma once

#include <optional>
#include <string>

namespace vx {

// How long a batch file is kept before cmd reads it.
enum class BatchLife {
  runs_now,  // the launch script: read at once, in the code page of now
  kept,      // M.BAT: read on every start, after a chcp may have changed it
};

// `path` as a batch file read in `code_page` names it. A kept file takes
// plain ASCII where it can, which every single-byte code page reads alike:
// the path itself, else its short name. Then, as the code page's bytes, the
// path itself, else its short name. Nothing when no form fits, as for a
// path the code page cannot spell on a volume that keeps no short names.
std::optional<std::string> path_in_batch(const std::wstring& path, unsigned code_page,
                                         BatchLife life);

}  // namespace vx
