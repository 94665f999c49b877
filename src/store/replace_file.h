// Replacing a file whole: the new contents go to a temporary file beside it,
// which is flushed to disk and then renamed over the old one, so a crash or a
// full disk never leaves a half-written file behind. The temporary file is a
// new file of this user, mode 0600 until the rename, so nobody else can open
// or change it on the way; with keep_existing it then takes the old file's
// owner, group and mode (on POSIX), and the replacement fails rather than
// hand the file to anyone else.
//
// On Windows the temporary file is moved over the old one with write-through;
// a file with the read-only attribute counts as read-only, and the new file
// takes the permissions that its folder gives (Windows has no mode bits, so
// FileMode changes nothing there). Links are not followed.
#pragma once

#include <string>

#include "store/trust.h"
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

// What the new file's permission bits are.
enum class FileMode {
  // A new file of mode 0600, whatever stood there before: for scripts that
  // another user must never have had a hand in.
  fresh_private,
  // An existing file keeps its owner, group and permission bits; a new one
  // gets 0600.
  keep_existing,
  // Mode 0644 whatever stood there before: a file that every user who runs
  // the menu must read and only its owner may change.
  readable_by_all,
};

// Why replace_file would refuse to replace path, found before anything is
// written, so that a caller can tell early that a save cannot succeed.
enum class Refusal {
  none,
  read_only,            // a file without its owner's write bit (error EACCES)
  not_a_file,           // a folder, a device or a FIFO (error EISDIR)
  folder_not_writable,  // its folder, or the nearest existing one above a
                        // missing folder, takes no new file (error from access)
};

struct RefusalOutcome {
  Refusal refusal = Refusal::none;
  int error = 0;
  // A read-only file's permission bits (0444), for the message that says
  // so; -1 where files have none (Windows: the read-only attribute).
  int mode = -1;

  bool ok() const { return refusal == Refusal::none; }
};

// The checks replace_file makes before it writes: the file (a link's target
// with keep_existing) and then its folder. A missing folder counts as
// writable when the folder it would be made in is.
RefusalOutcome replace_refusal(const std::string& path, FileMode mode);

// Writes bytes to path. A file whose owner-write bit is clear counts as
// read-only, also for root (error EACCES); so does anything that is not a
// regular file. With keep_existing a symbolic link is followed and its
// target replaced, in the target's folder.
WriteOutcome replace_file(const std::string& path, const Bytes& bytes, FileMode mode);

// The checks replace_file_at makes before it writes, for `name` in a held
// folder (store/trust.h).
RefusalOutcome replace_refusal_at(const TrustedFolder& folder, const std::string& name,
                                  FileMode mode);

// Replaces `name` in `folder` whole through a new file made beside it. With
// keep_existing the new file keeps the old one's owner, group and mode, and
// the save fails (EPERM) rather than hand the file to another owner or
// group; no link is followed (a link is resolved by the trust rule first).
WriteOutcome replace_file_at(const TrustedFolder& folder, const std::string& name,
                             const Bytes& bytes, FileMode mode);

// The temporary name pattern of replace_file for path, as mkstemp takes it.
std::string temporary_pattern(const std::string& path);

// Writes the launch script. On POSIX it is replace_file with fresh_private.
// On Windows the file is written in place, since cmd may still hold the last
// script open and a rename over it then fails; a script whose writing failed
// part-way is cut back to empty, so a half script never runs.
WriteOutcome write_script(const std::string& path, const Bytes& bytes);

}  // namespace vx
