// The data file of one session.
#include "store/data_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include "store/codec.h"
#include "store/paths.h"
#include "store/read_file.h"

namespace vx {

namespace {

// Holds the save lock of a menu folder: an exclusive flock on its lock file.
class SaveLock {
 public:
  SaveLock() = default;
  ~SaveLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;

  // Opens the lock file, making it when missing, and waits for the lock;
  // `data` is the data file's status, or nullptr when there is none yet.
  // Gives `written` once the lock is held, else why the save cannot go on.
  SaveResult take(const std::string& lock_path, const struct stat* data, const LockWait& wait,
                  int& error) {
    fd_ = open_lock_file(lock_path, data);
    if (fd_ < 0) {
      error = errno;
      return SaveResult::cannot_create;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait.limit;
    // flock has no timeout, so the lock is tried again every few tens of
    // milliseconds until the deadline; the waiting program goes on meanwhile.
    for (;;) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return SaveResult::written;
      if (errno != EWOULDBLOCK && errno != EINTR) {
        error = errno;
        return SaveResult::cannot_create;
      }
      const auto left = deadline - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) return SaveResult::busy;
      if (wait.tick) wait.tick();
      const auto nap = std::min<std::chrono::steady_clock::duration>(left, kRetry);
      const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(nap).count();
      timespec pause{static_cast<time_t>(nanoseconds / 1000000000),
                     static_cast<long>(nanoseconds % 1000000000)};
      ::nanosleep(&pause, nullptr);
    }
  }

 private:
  static constexpr std::chrono::milliseconds kRetry{50};

  // The lock file never follows a link and is never a FIFO or a device. A
  // new one takes the data file's owner and group and its mode less read for
  // others; without a data file it is private.
  static int open_lock_file(const std::string& path, const struct stat* data) {
    constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    for (int attempt = 0; attempt < 3; ++attempt) {
      int fd = ::open(path.c_str(), kFlags);
      if (fd < 0 && errno == ENOENT) {
        const mode_t mode =
            data != nullptr ? ((data->st_mode & 0666 & ~S_IROTH) | S_IRUSR | S_IWUSR) : 0600;
        fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, mode);
        // Made meanwhile by another session: open that one.
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return -1;
        // The umask may have taken bits away; root gives the file to the
        // data file's owner, whose own sessions must open it too.
        const bool owned =
            data == nullptr || ::geteuid() != 0 || ::fchown(fd, data->st_uid, data->st_gid) == 0;
        if (!owned || ::fchmod(fd, mode) != 0) {
          const int error = errno;
          ::unlink(path.c_str());
          ::close(fd);
          errno = error;
          return -1;
        }
        return fd;
      }
      if (fd < 0) return -1;
      struct stat info {};
      if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
      }
      return fd;
    }
    errno = EEXIST;
    return -1;
  }

  int fd_ = -1;
};

// Removes the temporary files that a save killed half-way left behind. Called
// under the save lock, when no other save can be running, and only for this
// user's own files.
void remove_stale_temporaries(const std::string& path) {
  const std::string folder = folder_of(path);
  const std::string pattern = base_name(temporary_pattern(path));
  const std::string prefix = pattern.substr(0, pattern.size() - 6);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() != pattern.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string full = folder + "/" + name;
    struct stat info {};
    if (::lstat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()) {
      ::unlink(full.c_str());
    }
  }
  ::closedir(dir);
}

// Makes the folder and any missing one above it, mode 0700: a user's menu
// folder is made only when something is first saved there.
bool make_missing_folders(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0 || folder == "/" || folder == ".") return true;
  if (!make_missing_folders(folder_of(folder))) return false;
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

bool DataFile::read_current(bool& exists, Bytes& bytes, int& error) const {
  exists = false;
  bytes.clear();
  int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = errno;
    // A link to a missing file is not a missing file: it is never replaced.
    struct stat link {};
    if (errno == ENOENT && ::lstat(path_.c_str(), &link) != 0) return true;
    exists = true;
    return false;
  }
  exists = true;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? EISDIR : ENODEV;
    ::close(fd);
    return false;
  }
  // Whatever lies beyond what any counts can ask for is never read, so a
  // huge file costs no memory; one byte more tells that it is there.
  const auto size = static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 0);
  error = read_up_to(fd, longest_data_file() + 1, bytes, size);
  ::close(fd);
  if (error != 0) {
    bytes.clear();
    return false;
  }
  return true;
}

std::string DataFile::name() const {
  return base_name(path_);
}

LoadOutcome DataFile::load(MenuStore& store) {
  int error = 0;
  readable_ = read_current(exists_, known_, error);
  read_error_ = error;
  if (!readable_) return LoadOutcome{LoadResult::unreadable, error};
  passwords_ = read_passwords(hash_path(), ::geteuid());
  hash_text_ = passwords_.state == HashState::hashed ? hash_file_text(passwords_.hashes) : "";
  if (!exists_) return LoadOutcome{LoadResult::missing, 0};
  decode_store(store, collapse_newlines(known_));
  return LoadOutcome{};
}

SaveOutcome DataFile::save(const MenuStore& store, const LockWait& wait) {
  if (!readable_) return SaveOutcome{SaveResult::cannot_create, read_error_};
  if (passwords_.state == HashState::broken) return SaveOutcome{SaveResult::cannot_create, EACCES};
  Bytes bytes = expand_newlines(encode_store(store));
  const std::string hash_text =
      passwords_.state == HashState::hashed ? hash_file_text(passwords_.hashes) : "";
  const bool data_changed = !exists_ || bytes != known_;
  if (!data_changed && hash_text == hash_text_) return SaveOutcome{SaveResult::unchanged, 0};

  if (!make_missing_folders(folder_of(path_))) return SaveOutcome{SaveResult::cannot_create, errno};
  // The refusal replace_file would give, asked first: no lock file is made
  // for a save that cannot happen.
  if (const RefusalOutcome refused = replace_refusal(path_, FileMode::keep_existing);
      !refused.ok()) {
    return SaveOutcome{SaveResult::cannot_create, refused.error};
  }
  struct stat data {};
  const bool data_exists = ::stat(path_.c_str(), &data) == 0;
  SaveLock lock;
  int error = 0;
  const std::string lock_path = folder_of(path_) + "/" + kSaveLockName;
  if (SaveResult taken = lock.take(lock_path, data_exists ? &data : nullptr, wait, error);
      taken != SaveResult::written) {
    return SaveOutcome{taken, error};
  }
  bool exists = false;
  Bytes current;
  if (!read_current(exists, current, error)) return SaveOutcome{SaveResult::cannot_create, error};
  if (exists != exists_ || current != known_) return SaveOutcome{SaveResult::changed_elsewhere, 0};
  remove_stale_temporaries(path_);
  auto failed = [](const WriteOutcome& written) {
    return SaveOutcome{written.result == WriteResult::cannot_create ? SaveResult::cannot_create
                                                                    : SaveResult::write_failed,
                       written.error};
  };
  // The hashes go first: a data file is never left behind with passwords
  // that its hash file does not hold.
  if (hash_text != hash_text_) {
    const WriteOutcome written = write_hash_file(hash_path(), passwords_.hashes);
    if (!written.ok()) return failed(written);
    hash_text_ = hash_text;
  }
  if (!data_changed) return SaveOutcome{};
  const WriteOutcome written = replace_file(path_, bytes, FileMode::keep_existing);
  if (!written.ok()) return failed(written);
  exists_ = true;
  known_ = std::move(bytes);
  return SaveOutcome{};
}

ChangeRefusal DataFile::change_refusal() const {
  if (!readable_) return ChangeRefusal::unreadable;
  if (passwords_.state == HashState::broken) return ChangeRefusal::passwords_unreadable;
  auto refusal = [](const RefusalOutcome& outcome) {
    switch (outcome.refusal) {
      case Refusal::none:
        return ChangeRefusal::none;
      case Refusal::read_only:
        return ChangeRefusal::read_only;
      case Refusal::not_a_file:
        return ChangeRefusal::unreadable;
      case Refusal::folder_not_writable:
        return ChangeRefusal::folder_not_writable;
    }
    return ChangeRefusal::none;
  };
  const ChangeRefusal data = refusal(replace_refusal(path_, FileMode::keep_existing));
  if (data != ChangeRefusal::none || passwords_.state != HashState::hashed) return data;
  return refusal(replace_refusal(hash_path(), FileMode::readable_by_all));
}

bool load_store(MenuStore& store, const std::string& path) {
  DataFile file(path);
  return file.load(store).result == LoadResult::loaded;
}

SaveOutcome save_store(const MenuStore& store, const std::string& path) {
  DataFile file(path);
  MenuStore old = store;
  file.load(old);
  return file.save(store);
}

}  // namespace vx
