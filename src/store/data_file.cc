// The data file of one session.
#include "store/data_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "store/codec.h"
#include "store/file_system.h"
#include "store/held_files.h"
#include "store/paths.h"

namespace vx {

namespace {

constexpr std::chrono::milliseconds kLockRetry{50};

// Takes the save lock of a held menu folder: opens its lock file, making it
// when missing, and waits for the lock. Gives `written` once the lock is
// held, else why the save cannot go on.
SaveResult take_save_lock(HeldLock& lock, const TrustedFolder& folder, const LockWait& wait,
                          int& error) {
  error = lock.open(folder, kSaveLockName);
  if (error != 0) return SaveResult::cannot_create;
  const auto now = [&wait] { return wait.now ? wait.now() : std::chrono::steady_clock::now(); };
  const auto deadline = now() + wait.limit;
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
    const auto left = deadline - now();
    if (left <= std::chrono::steady_clock::duration::zero()) {
      error = EBUSY;
      return SaveResult::busy;
    }
    if (wait.tick) wait.tick();
    const auto pause = std::min(std::chrono::ceil<std::chrono::milliseconds>(left), kLockRetry);
    if (wait.pause) {
      wait.pause(pause);
    } else {
      std::this_thread::sleep_for(pause);
    }
  }
}

// Whatever lies beyond what any counts can ask for is never read, so a huge
// file costs no memory; one byte more tells that it is there.
HeldRead read_data(const TrustedFile& file, const TrustedUser& user) {
  return read_held_file(file.folder, file.name, user, longest_data_file() + 1);
}

}  // namespace

std::string data_file_place_problem(const std::string& path) {
  // Opened and nothing read: only what stands there counts.
  bool exists = false;
  Bytes none;
  int error = 0;
  if (read_current_file(path, 0, exists, none, error) || error != EISDIR) return std::string();
  return path + " is a folder, not a data file; remove or rename it, or choose another folder.";
}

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
  if (outcome.read_only != ReadOnlyFile::none) {
    const std::string file = outcome.read_only == ReadOnlyFile::hash_file   ? kHashFileName
                             : outcome.read_only == ReadOnlyFile::help_file ? kHelpFileName
                                                                            : "it";
    if (outcome.mode < 0) {
      return file + " is marked read-only; clear its read-only attribute (attrib -r) to let it " +
             "be replaced";
    }
    char mode[16];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(outcome.mode));
    return file + " is marked read-only (mode " + mode +
           "); give its owner write permission (chmod u+w) to let it be replaced";
  }
  // strerror(0) is "Success", which a failure must never say.
  if (outcome.error == 0) return "the system gave no reason";
  return std::strerror(outcome.error);
}

std::string DataFile::name() const {
  return base_name(path_);
}

TrustOutcome DataFile::hold(MakeFolders make) {
  TrustOutcome outcome;
  folder_ = TrustedFolder::open(folder_of(path_), user_, make, outcome);
  if (!outcome.ok()) return outcome;
  return resolve_trusted_file(folder_, name(), user_, file_);
}

Bytes DataFile::file_bytes(const MenuStore& store) const {
  if (passwords_.state != HashState::hashed) return expand_newlines(encode_store(store));
  MenuStore marked = store;
  set_hashed_mark(marked);
  return expand_newlines(encode_store(marked));
}

LoadOutcome DataFile::load(MenuStore& store) {
  user_ = trusted_user(effective_user());
  readable_ = true;
  read_error_ = 0;
  exists_ = false;
  known_.clear();
  normal_.clear();
  marked_ = false;
  passwords_ = Passwords{};
  hash_text_.clear();
  help_ = HelpLines{};
  settings_ = FolderSettings{};
  help_fault_.clear();
  help_exists_ = false;
  help_known_.clear();
  help_normal_.clear();
  const TrustOutcome held = hold(MakeFolders::no);
  stamp_ = current_stamp();
  // A folder yet to be made holds nothing; the first save makes it.
  if (held.result == TrustOutcome::missing && !folder_.held()) {
    return LoadOutcome{LoadResult::missing, 0, ""};
  }
  if (held.result == TrustOutcome::refused) {
    readable_ = false;
    read_error_ = EPERM;
    return LoadOutcome{LoadResult::untrusted, EPERM, held.because(path_)};
  }
  if (!held.ok()) {
    // A link to a folder that is not there is a link to a missing file,
    // which is never replaced.
    readable_ = false;
    read_error_ = held.result == TrustOutcome::missing ? ENOENT : held.error;
    return LoadOutcome{LoadResult::unreadable, read_error_, ""};
  }
  HeldRead read = read_data(file_, user_);
  if (!read.distrust.empty()) {
    readable_ = false;
    read_error_ = EPERM;
    const std::string at = file_.link ? file_.folder.path_of(file_.name) : std::string("it");
    return LoadOutcome{LoadResult::untrusted, EPERM, at + " " + read.distrust};
  }
  if (read.error != 0 || (file_.link && !read.exists)) {
    readable_ = false;
    read_error_ = read.error != 0 ? read.error : ENOENT;
    return LoadOutcome{LoadResult::unreadable, read_error_, ""};
  }
  exists_ = read.exists;
  known_ = std::move(read.bytes);
  passwords_ = read_passwords(folder_, user_);
  hash_text_ = passwords_.state == HashState::hashed ? hash_file_text(passwords_.hashes) : "";
  HelpRead help = read_help_file(folder_, user_);
  if (!exists_) {
    take_help(store, std::move(help));
    return LoadOutcome{LoadResult::missing, 0, ""};
  }
  const bool whole = decode_store(store, collapse_newlines(known_));
  marked_ = has_hashed_mark(store);
  clear_hashed_mark(store);
  // A hashed menu whose hash file is gone keeps its gates shut.
  if (marked_ && passwords_.state == HashState::clear) {
    passwords_.state = HashState::broken;
    passwords_.reason = "is missing; no password opens";
  }
  normal_ = file_bytes(store);
  take_help(store, std::move(help));
  LoadOutcome outcome;
  outcome.cut_short = !whole;
  return outcome;
}

SaveOutcome DataFile::save(const MenuStore& store, const LockWait& wait) {
  if (!readable_) return SaveOutcome{SaveResult::cannot_create, read_error_};
  if (passwords_.state == HashState::broken) return SaveOutcome{SaveResult::cannot_create, EACCES};
  Bytes bytes = file_bytes(store);
  const std::string hash_text = hashes_to_write();
  const bool data_changed = data_differs(bytes);
  const std::string help_text = help_file_text(store, help_, settings_);
  const bool help_changed = help_differs(help_text);
  if (!data_changed && hash_text == hash_text_ && !help_changed) {
    return SaveOutcome{SaveResult::unchanged, 0};
  }

  if (!folder_.held()) {
    // The folder is made now, by this user, and checked on the way.
    const TrustOutcome held = hold(MakeFolders::private_to_user);
    if (!held.ok()) {
      return SaveOutcome{SaveResult::cannot_create,
                         held.result == TrustOutcome::failed ? held.error : EPERM};
    }
  }
  // The refusals replace_file_at would give, asked first: no lock file is
  // made for a save that cannot happen, and a file marked read-only is
  // named as such, not by the system's word for it.
  auto refusal = [](const RefusalOutcome& refused, ReadOnlyFile file) {
    SaveOutcome outcome{SaveResult::cannot_create, refused.error};
    if (refused.refusal == Refusal::read_only) {
      outcome.read_only = file;
      outcome.mode = refused.mode;
    }
    return outcome;
  };
  if (const RefusalOutcome refused =
          replace_refusal_at(file_.folder, file_.name, FileMode::keep_existing);
      !refused.ok()) {
    return refusal(refused, ReadOnlyFile::data_file);
  }
  if (const RefusalOutcome refused =
          replace_refusal_at(folder_, kHashFileName, FileMode::readable_by_all);
      hash_text != hash_text_ && !refused.ok()) {
    return refusal(refused, ReadOnlyFile::hash_file);
  }
  if (const RefusalOutcome refused =
          replace_refusal_at(folder_, kHelpFileName, FileMode::readable_by_all);
      help_changed && !refused.ok()) {
    return refusal(refused, ReadOnlyFile::help_file);
  }
  HeldLock lock;
  int error = 0;
  if (SaveResult taken = take_save_lock(lock, folder_, wait, error); taken != SaveResult::written) {
    return SaveOutcome{taken, error};
  }
  HeldRead current = read_data(file_, user_);
  if (!current.ok()) {
    return SaveOutcome{SaveResult::cannot_create, current.error != 0 ? current.error : EPERM};
  }
  if (current.exists != exists_ || current.bytes != known_) {
    return SaveOutcome{SaveResult::changed_elsewhere, 0};
  }
  // Help lines that another session changed are not written over either.
  if (const HelpRead help = read_help_file(folder_, user_);
      help.exists != help_exists_ || help.bytes != help_known_) {
    return SaveOutcome{SaveResult::changed_elsewhere, 0};
  }
  remove_stale_temporaries_at(file_.folder, file_.name);
  auto failed = [](const WriteOutcome& written) {
    return SaveOutcome{written.result == WriteResult::cannot_create ? SaveResult::cannot_create
                                                                    : SaveResult::write_failed,
                       written.error};
  };
  // The hashes go first: a data file is never left behind with passwords
  // that its hash file does not hold.
  if (hash_text != hash_text_) {
    const WriteOutcome written = write_hash_file(folder_, passwords_.hashes);
    if (!written.ok()) return failed(written);
    hash_text_ = hash_text;
  }
  // Then the help lines, before the data file as the hashes are; both were
  // asked above whether they can be replaced, so only the disk itself can
  // fail between the two.
  if (help_changed) {
    const WriteOutcome written = write_help_file(folder_, help_text);
    if (!written.ok()) return failed(written);
    help_exists_ = true;
    help_known_.assign(help_text.begin(), help_text.end());
    help_normal_ = help_text;
  }
  if (!data_changed) {
    stamp_ = current_stamp();
    return SaveOutcome{};
  }
  const WriteOutcome written =
      replace_file_at(file_.folder, file_.name, bytes, FileMode::keep_existing);
  if (!written.ok()) return failed(written);
  exists_ = true;
  marked_ = passwords_.state == HashState::hashed;
  known_ = std::move(bytes);
  normal_ = known_;
  // Still under the lock, so no other save's file can be taken for this one.
  stamp_ = current_stamp();
  return SaveOutcome{};
}

std::string DataFile::hashes_to_write() const {
  return passwords_.state == HashState::hashed ? hash_file_text(passwords_.hashes) : "";
}

bool DataFile::data_differs(const Bytes& bytes) const {
  return !exists_ || (bytes != known_ && bytes != normal_);
}

void DataFile::take_help(const MenuStore& store, HelpRead read) {
  help_exists_ = read.exists;
  help_known_ = std::move(read.bytes);
  help_fault_ = std::move(read.fault);
  if (help_exists_ && help_fault_.empty()) {
    help_fault_ = parse_help_file(std::string(help_known_.begin(), help_known_.end()), store, help_,
                                  settings_);
  }
  help_normal_ = help_file_text(store, help_, settings_);
}

bool DataFile::help_differs(const std::string& text) const {
  // A file that could not be used is left as it is, whatever it holds.
  if (!help_fault_.empty()) return false;
  if (!help_exists_) return !help_.empty() || settings_ != FolderSettings{};
  return text != help_normal_ && text != std::string(help_known_.begin(), help_known_.end());
}

DataFile::PendingWrite DataFile::pending_write(const MenuStore& store) const {
  if (!readable_ || passwords_.state == HashState::broken) return PendingWrite{};
  return PendingWrite{data_differs(file_bytes(store)), hashes_to_write() != hash_text_,
                      help_differs(help_file_text(store, help_, settings_))};
}

bool DataFile::unsaved(const MenuStore& store) const {
  if (hashes_to_write() != hash_text_) return true;
  if (help_differs(help_file_text(store, help_, settings_))) return true;
  // With no file the store holds the built-in settings: a change would have
  // made the file.
  return exists_ && data_differs(file_bytes(store));
}

DataFile::Stamp DataFile::current_stamp() const {
  if (!folder_.held()) return Stamp{};
  return Stamp{stamp_held_file(folder_, name()), stamp_held_file(folder_, kHashFileName),
               stamp_held_file(folder_, kHelpFileName)};
}

namespace {

ChangeRefusal refusal(const RefusalOutcome& outcome) {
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
}

}  // namespace

ChangeRefusal DataFile::help_change_refusal() const {
  if (!help_fault_.empty()) return ChangeRefusal::unreadable;
  // A folder yet to be made holds no help file; the data file's own check
  // says whether it can be made.
  if (!folder_.held()) return ChangeRefusal::none;
  return refusal(replace_refusal_at(folder_, kHelpFileName, FileMode::readable_by_all));
}

ChangeRefusal DataFile::change_refusal() const {
  if (!readable_) {
    return read_error_ == EPERM ? ChangeRefusal::untrusted : ChangeRefusal::unreadable;
  }
  if (passwords_.state == HashState::broken) return ChangeRefusal::passwords_unreadable;
  // A folder yet to be made is made where the nearest existing one allows.
  const ChangeRefusal data =
      folder_.held()
          ? refusal(replace_refusal_at(file_.folder, file_.name, FileMode::keep_existing))
          : refusal(replace_refusal(path_, FileMode::keep_existing));
  if (data != ChangeRefusal::none || passwords_.state != HashState::hashed) return data;
  return refusal(replace_refusal_at(folder_, kHashFileName, FileMode::readable_by_all));
}

bool load_store(MenuStore& store, const std::string& path) {
  DataFile file(path);
  return file.load(store).result == LoadResult::loaded;
}

CodePage folder_code_page(const std::string& path) {
  DataFile file(path);
  MenuStore store = default_store(kColourDefaults);
  file.load(store);
  return file.code_page();
}

SaveOutcome save_store(const MenuStore& store, const std::string& path) {
  DataFile file(path);
  MenuStore old = store;
  file.load(old);
  return file.save(store);
}

}  // namespace vx
