// The data file of one session.
#include "store/data_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "store/codec.h"
#include "store/file_system.h"
#include "store/paths.h"

namespace vx {

namespace {

constexpr std::chrono::milliseconds kLockRetry{50};

// Takes the save lock of a menu folder: opens its lock file, making it when
// missing, and waits for the lock. Gives `written` once the lock is held,
// else why the save cannot go on.
SaveResult take_save_lock(LockFile& lock, const std::string& lock_path,
                          const std::string& data_path, const LockWait& wait, int& error) {
  error = lock.open(lock_path, data_path);
  if (error != 0) return SaveResult::cannot_create;
  const auto deadline = std::chrono::steady_clock::now() + wait.limit;
  // The lock is never waited for by the system, which could wait for ever on
  // a lock that another user holds: it is tried again every few tens of
  // milliseconds until the deadline, and the waiting program goes on.
  for (;;) {
    switch (lock.try_lock(error)) {
      case LockAttempt::held:
        return SaveResult::written;
      case LockAttempt::failed:
        return SaveResult::cannot_create;
      case LockAttempt::busy:
        break;
    }
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return SaveResult::busy;
    if (wait.tick) wait.tick();
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, kLockRetry));
  }
}

}  // namespace

std::string save_failure_reason(const SaveOutcome& outcome) {
  switch (outcome.result) {
    case SaveResult::written:
    case SaveResult::unchanged:
      return std::string();
    case SaveResult::busy:
      return "another session is saving the menus";
    case SaveResult::changed_elsewhere:
      return "it was changed meanwhile";
    case SaveResult::cannot_create:
    case SaveResult::write_failed:
      break;
  }
  // strerror(0) is "Success", which a failure must never say.
  if (outcome.error == 0) return "the system gave no reason";
  return std::strerror(outcome.error);
}

bool DataFile::read_current(bool& exists, Bytes& bytes, int& error) const {
  // Whatever lies beyond what any counts can ask for is never read, so a
  // huge file costs no memory; one byte more tells that it is there.
  return read_current_file(path_, longest_data_file() + 1, exists, bytes, error);
}

std::string DataFile::name() const {
  return base_name(path_);
}

LoadOutcome DataFile::load(MenuStore& store) {
  int error = 0;
  readable_ = read_current(exists_, known_, error);
  read_error_ = error;
  if (!readable_) return LoadOutcome{LoadResult::unreadable, error};
  passwords_ = read_passwords(hash_path(), effective_user());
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

  if (const int error = make_missing_folders(folder_of(path_)); error != 0) {
    return SaveOutcome{SaveResult::cannot_create, error};
  }
  // The refusal replace_file would give, asked first: no lock file is made
  // for a save that cannot happen.
  if (const RefusalOutcome refused = replace_refusal(path_, FileMode::keep_existing);
      !refused.ok()) {
    return SaveOutcome{SaveResult::cannot_create, refused.error};
  }
  LockFile lock;
  int error = 0;
  const std::string lock_path = folder_of(path_) + "/" + kSaveLockName;
  if (SaveResult taken = take_save_lock(lock, lock_path, path_, wait, error);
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
