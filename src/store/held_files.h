// The files of a held menu folder (store/trust.h): the data file, the hash
// file and the save lock are opened, locked and replaced relative to the
// folder's descriptor, never by a path, so the file read and the file
// written are in the folder that was checked. Each file is judged by the
// trust rule on the descriptor that reads it. On Windows these are the
// path-based calls of file_system.h and replace_file.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "store/file_system.h"
#include "store/replace_file.h"
#include "store/trust.h"
#include "types/cell.h"

namespace vx {

// A file of a held folder as it stands.
struct HeldRead {
  bool exists = false;
  Bytes bytes;
  int error = 0;         // an errno value when it cannot be read (or used)
  std::string distrust;  // why the rule refuses it, "" when it does not

  bool ok() const { return error == 0 && distrust.empty(); }
};

// What tells one version of a file from another without reading it: which
// file has the name (a file put in its place by a rename is another), its
// size and when it was last written, to the nanosecond where the system
// keeps that. A file rewritten in place to the same size within one step of
// the file system's clock looks the same.
struct FileStamp {
  bool exists = false;
  int error = 0;  // an errno value when the name could not be looked at (ENOENT: no file)
  std::uint64_t device = 0;
  std::uint64_t file = 0;  // the inode, or the Windows file index
  std::int64_t size = 0;
  std::int64_t written_seconds = 0;
  std::int64_t written_nanoseconds = 0;

  bool operator==(const FileStamp&) const = default;
};

// The stamp of `name` in `folder` as it stands: one stat relative to the
// folder (a link followed to its target), nothing opened or read, so that
// it can be asked every second.
FileStamp stamp_held_file(const TrustedFolder& folder, const std::string& name);

// Reads `name` in `folder`, at most `limit` bytes, never waiting: a FIFO or
// a device is not read (ENODEV; EISDIR for a folder), nor a link (ELOOP).
// A file that the rule refuses for `user` gives EPERM and the reason.
HeldRead read_held_file(const TrustedFolder& folder, const std::string& name,
                        const TrustedUser& user, std::size_t limit);

// The save lock of a held folder, held open; its lock goes when it closes.
// The file is the user's own, mode 0600, so that nobody else can open it,
// and so hold a save up: one left with wider rights or of another owner is
// replaced. A lock taken on a file that was replaced meanwhile is given up
// and taken again on the new one, so two saves never run at once.
class HeldLock {
 public:
  HeldLock() = default;
  ~HeldLock();
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

  // Opens the lock file, making it when missing; gives 0 or an errno value.
  int open(const TrustedFolder& folder, const std::string& name);
  // One try at the exclusive lock, which never waits.
  LockAttempt try_lock(int& error);

 private:
  const TrustedFolder* folder_ = nullptr;
  std::string name_;
  LockFile path_lock_;     // Windows
  std::intptr_t fd_ = -1;  // POSIX
};

// Removes this user's temporary files of replace_file_at for `name` that a
// save killed half-way left; called under the save lock.
void remove_stale_temporaries_at(const TrustedFolder& folder, const std::string& name);

}  // namespace vx
