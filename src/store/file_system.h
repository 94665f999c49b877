// The system calls under the data file and its save: reading the file as it
// stands, the save lock, tidying after a save that died half-way, making the
// menu folder. One version each for POSIX and Windows; the save's logic,
// which is the same everywhere, is data_file's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "store/trust.h"
#include "types/cell.h"

namespace vx {

// Reads the file at `path` into `bytes`, at most `limit` bytes of it. Never
// waits: a FIFO or a device is not read. True with `exists` false when there
// is no file of that name; false with an errno value in `error` when there
// is one that cannot be read: EISDIR for a folder, ENODEV for anything else
// that is not a regular file, ENOENT for a link to a missing file.
bool read_current_file(const std::string& path, std::size_t limit, bool& exists, Bytes& bytes,
                       int& error);

enum class LockAttempt {
  held,    // the lock is this program's now
  busy,    // another holds it; try again
  failed,  // it cannot be taken at all
};

// The lock file of a menu folder, held open; its lock goes when it closes.
class LockFile {
 public:
  LockFile() = default;
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  // Opens the lock file, making it when missing; gives 0 or an errno value.
  // It never follows a link and is never a FIFO or a device, and it is
  // opened for writing, so that a user who may only read the menus can
  // never hold a save up: on POSIX a new one takes the owner and mode of
  // the data file at `data_path`, on Windows the folder's permissions.
  int open(const std::string& lock_path, const std::string& data_path);

  // One try at the exclusive lock, which never waits; `error` is set when
  // the attempt failed.
  LockAttempt try_lock(int& error);

 private:
  std::intptr_t handle_ = -1;  // a descriptor, or a Windows HANDLE
};

// Removes the temporary files of replace_file for `path` that a save killed
// half-way left behind. Called under the save lock, when no other save can
// be running, and only for this user's own files.
void remove_stale_temporaries(const std::string& path);

// Makes the folder and any missing one above it, private to this user: a
// user's menu folder is made only when something is first saved there.
// Gives 0 or an errno value.
int make_missing_folders(const std::string& folder);

// Opens a file for reading its bytes as they are, or standard input for
// "-": a descriptor, or -1 with errno set.
int open_for_reading(const std::string& name);

}  // namespace vx
