// Replacing a file whole: the new contents go to a temporary file beside it,
// which is flushed to disk and then renamed over the old one, so a crash or a
// full disk never leaves a half-written file behind.
#pragma once

#include <sys/types.h>

#include <string>

#include "types/cell.h"

namespace vx {

enum class WriteResult {
  written,
  cannot_create,  // the file may not or cannot be replaced; nothing changed
  write_failed,   // writing the new contents failed; the old file is whole
};

// What came of a write, with the system's reason for a failure.
struct WriteOutcome {
  WriteResult result = WriteResult::written;
  int error = 0;  // an errno value; 0 when written

  bool ok() const { return result == WriteResult::written; }
};

// Writes bytes to path. A new file gets new_mode; an existing one keeps its
// mode. A file whose owner-write bit is clear counts as read-only, also for
// root (error EACCES).
WriteOutcome replace_file(const std::string& path, const Bytes& bytes, mode_t new_mode);

}  // namespace vx
