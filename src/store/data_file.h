// One session's hold on the data file. It remembers the bytes it read or last
// wrote, so that it writes only what changed and never over a change that
// another session made meanwhile; a file it could not read it never replaces.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "store/held_files.h"
#include "store/help_file.h"
#include "store/password_file.h"
#include "store/replace_file.h"
#include "store/trust.h"
#include "types/cell.h"
#include "types/records.h"

namespace vx {

enum class LoadResult {
  loaded,
  missing,     // no file of that name: the store keeps its values
  unreadable,  // a file that cannot be read or is not a regular file
  untrusted,   // the trust rule refuses the file or a folder it is in
};

struct LoadOutcome {
  LoadResult result = LoadResult::loaded;
  int error = 0;       // an errno value for unreadable
  std::string reason;  // for untrusted: "it is writable by every user (mode 0666)"
  // Loaded, but the file ends before the last field its counts call for:
  // the store keeps its values there. Taken at start; while the menu runs,
  // most likely a file caught half-written.
  bool cut_short = false;
};

enum class SaveResult {
  written,
  unchanged,          // the file already holds these bytes; nothing was written
  changed_elsewhere,  // the file no longer holds what this session saw; not written
  busy,               // another session held the save lock for the whole wait; not written
  cannot_create,
  write_failed,
};

// Which file refused a save by being marked read-only: its owner-write bit
// clear (the read-only attribute on Windows), which every save respects,
// root's too, as the statement of whoever marked it.
enum class ReadOnlyFile { none, data_file, hash_file, help_file };

struct SaveOutcome {
  SaveResult result = SaveResult::written;
  // An errno value for cannot_create and write_failed.
  int error = 0;
  // For cannot_create: the file marked read-only, if that was the reason,
  // and its permission bits (-1 where files have none).
  ReadOnlyFile read_only = ReadOnlyFile::none;
  int mode = -1;

  bool ok() const { return result == SaveResult::written || result == SaveResult::unchanged; }
};

// Why a save did not succeed, as the rest of "cannot write FILE: ...", for
// programs that say so in words of their own: "another session is saving
// the menus", "it was changed meanwhile", "it is marked read-only (mode
// 0444); give its owner write permission (chmod u+w) to let it be
// replaced", or the system's words for the error. "" for a save that
// succeeded.
std::string save_failure_reason(const SaveOutcome& outcome);

// Why this run cannot change the menus; the same checks the save makes.
enum class ChangeRefusal {
  none,
  read_only,             // the data file (or the hash file) has no owner-write bit
  folder_not_writable,   // no new file can be made in the menu folder
  unreadable,            // the data file could not be read, so it is never replaced
  passwords_unreadable,  // the hash file cannot be read or trusted
  untrusted,             // the trust rule refuses the data file or its folder
};

// The file beside the data file that saves lock, so that two never
// interleave. Only the user who saves can open it (it is theirs, mode 0600;
// on Windows it is opened for writing, which the menu folder's rights allow
// or refuse), so a user who can merely read the menus never holds a save up.
constexpr const char* kSaveLockName = ".velmarix.lock";

// How long a save waits for the lock that another session's save holds, and
// what the waiting program does meanwhile: `tick` is called every few tens
// of milliseconds, so the menu's clock goes on. `now` and `pause` are the
// clock the wait is measured on and the sleep between tries; unset, the
// steady clock and a real sleep (tests give a fake clock instead).
struct LockWait {
  std::chrono::milliseconds limit{2000};
  std::function<void()> tick;
  std::function<std::chrono::steady_clock::time_point()> now;
  std::function<void(std::chrono::milliseconds)> pause;
};

// The data file is found through its menu folder, which load opens by the
// trust rule (store/trust.h) and then holds: every read and write of the
// data file, its hash file, its help file and its lock goes through that
// descriptor (a link's target through its own folder's, held the same way),
// so the files used are the files that were checked. A folder that does not
// exist yet is made, private to the user, by the first save, and checked as
// it is made.
class DataFile {
 public:
  explicit DataFile(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }
  // The file's own name, without its folder: what messages call it.
  std::string name() const;

  // Reads the file into the store (which keeps its values where the file
  // does not reach). Never waits: a FIFO or a device counts as unreadable.
  // A hashed menu's mark (kHashedMark) is taken out of the password fields.
  // The help lines are read from the help file beside it (help_file.h).
  LoadOutcome load(MenuStore& store);

  // Writes the store when its bytes differ from what the file held when this
  // session last read or wrote it (or from what reading it made of them: a
  // file that the reader mends is not written again for that alone), and
  // only while the file still holds that. A hashed menu is written with its
  // mark.
  // A file that could not be read is never replaced (cannot_create). The
  // lock file is made only here, when there is something to write. In a
  // hashed menu the hash file is written first, under the same lock, when
  // passwords() holds other hashes than it. The help file is written next,
  // under the same lock, when help() and settings() give it another text
  // than it held (or than reading it made of that), and only while it
  // still holds what this session read; a menu folder without help lines
  // and with the built-in settings never gets one.
  SaveOutcome save(const MenuStore& store, const LockWait& wait = {});

  // What a save of the store would write now, by the same comparison that
  // save makes; nothing is written.
  struct PendingWrite {
    bool data_file = false;
    bool hash_file = false;
    bool help_file = false;

    bool any() const { return data_file || hash_file || help_file; }
  };
  PendingWrite pending_write(const MenuStore& store) const;

  // Whether a save could succeed now, checked before a change is begun.
  ChangeRefusal change_refusal() const;

  // Whether a help line could be changed and saved now, beyond what
  // change_refusal says: not when the help file could not be used (see
  // help_fault), nor when it is marked read-only or is no regular file.
  ChangeRefusal help_change_refusal() const;

  // Whether the store holds what the file does not: a change that a save
  // would write (to the file, the hash file or the help file).
  bool unsaved(const MenuStore& store) const;

  // The stamps of the data file and of the hash file beside it when this
  // session last read them (taken just before the read, so a change during
  // the read shows as a later one) or wrote them (under the save lock), and
  // as they stand now: a stat of each through the held folder, nothing
  // read. A new password pushed alone changes only the hash file. Both are
  // empty while no folder is held.
  struct Stamp {
    FileStamp data;
    FileStamp hash;
    FileStamp help;
    bool operator==(const Stamp&) const = default;
  };
  const Stamp& stamp() const { return stamp_; }
  Stamp current_stamp() const;

  // The passwords as load found them in the hash file beside the data file;
  // new hashes set here are written by the next save.
  const Passwords& passwords() const { return passwords_; }
  Passwords& passwords() { return passwords_; }
  std::string hash_path() const { return hash_file_path(path_); }
  // Whether the menu is hashed but its data file lacks the mark, which the
  // next save adds.
  bool lacks_hashed_mark() const {
    return passwords_.state == HashState::hashed && exists_ && !marked_;
  }
  // Makes the next save write the mark when the file lacks it, though
  // nothing else changed: for the set-up program, which mends a menu once.
  void add_missing_mark() {
    if (lacks_hashed_mark()) normal_.clear();
  }

  // The help lines as load found them in the help file, slot by slot beside
  // the store's records: whoever moves records moves these along. Changes
  // made here are written by the next save.
  const HelpLines& help() const { return help_; }
  HelpLines& help() { return help_; }
  // The folder's settings as load found them in the help file: the
  // built-in ones when it has none or could not be used (help_fault).
  // Changes made here are written by the next save, as the help lines'.
  const FolderSettings& settings() const { return settings_; }
  FolderSettings& settings() { return settings_; }
  // The code page of the names, the title and the help lines.
  CodePage code_page() const { return settings_.code_page; }
  // Whether the help file was there when load looked.
  bool has_help_file() const { return help_exists_; }
  // Why the help file found by load cannot be used, as the rest of a
  // sentence after its name ("is writable by every user (mode 0666)",
  // "line 3: ..."); "" when it can, or there is none. Such a file gives no
  // help lines and is never written.
  const std::string& help_fault() const { return help_fault_; }
  std::string help_path() const { return help_file_path(path_); }
  // Lets the next save replace a help file that could not be used with
  // the help lines of help(), though they be none: for an import, whose
  // text gives every help line.
  void replace_unusable_help() {
    if (help_fault_.empty()) return;
    help_fault_.clear();
    help_ = HelpLines{};
    settings_ = FolderSettings{};
    help_normal_.clear();
  }

 private:
  // Holds the folder (making it when `make`) and finds the file in it.
  TrustOutcome hold(MakeFolders make);
  // The bytes that the store is written as.
  Bytes file_bytes(const MenuStore& store) const;
  // The hash file's text that a save makes ("" for a menu that is not
  // hashed), and whether the bytes differ from the data file's.
  std::string hashes_to_write() const;
  bool data_differs(const Bytes& bytes) const;
  // Takes the help file as read for the store just loaded.
  void take_help(const MenuStore& store, HelpRead read);
  // Whether a save writes `text` (help_file_text of the store and help())
  // to the help file.
  bool help_differs(const std::string& text) const;

  std::string path_;
  TrustedUser user_;
  TrustedFolder folder_;  // the menu folder, once held
  TrustedFile file_;      // the data file in it, or a link's target
  bool readable_ = true;
  int read_error_ = 0;
  bool exists_ = false;  // whether the file existed when last read or written
  Bytes known_;          // its bytes then
  Bytes normal_;         // what this session would write for them
  bool marked_ = false;  // whether they held the hashed mark
  Passwords passwords_;
  std::string hash_text_;  // what the hash file held when last read or written
  HelpLines help_;
  FolderSettings settings_;
  std::string help_fault_;
  bool help_exists_ = false;  // whether the help file existed when last read or written
  Bytes help_known_;          // its bytes then
  std::string help_normal_;   // what this session would write for them
  Stamp stamp_;
};

// One load and save for a program that only reads the file, or writes a
// store of its own once (a new menu folder, a benchmark's menus): the same
// checks as a session's. load_store is false when the file cannot be read
// (the store then keeps its values); save_store replaces the file only while
// it still holds what it held a moment before.
bool load_store(MenuStore& store, const std::string& path);
SaveOutcome save_store(const MenuStore& store, const std::string& path);

// What keeps a set-up program from either making a new data file at `path`
// or keeping the one there: a folder in its place, "PATH is a folder, not a
// data file; ...". "" for no file (one is made) and for a file (kept as it
// is, whatever it holds).
std::string data_file_place_problem(const std::string& path);

// The code page of the menu folder of the data file at `path`, found as a
// load finds it (the help file judged by the same rules): 437 when the
// folder gives none, or its help file cannot be used.
CodePage folder_code_page(const std::string& path);

}  // namespace vx
