// Whether a file or folder may be used for a user: the one rule that m, the
// menu and vxsetup apply to every menu folder, data file, hash file and lock
// file, at the moment each is opened. Other local users are adversaries: a
// file that anyone but root and the user could have written may hold menus
// someone planted, and a folder that they could write may get a link put
// in it that points a save at another file.
//
// A file or folder may be used when it, and every folder above it, belongs
// to root or to the user, and nobody else can write it:
// - not every user (mode bits);
// - not its group, unless that is the user's private group: the primary
//   group, named like the user, with no member but the user, and no other
//   account of the local password file having it as its primary group. An
//   account that the local password file does not hold (LDAP, sssd) cannot
//   be listed, so for it group write always refuses;
// - not anyone through a POSIX ACL: an entry that grants write to anyone but
//   the owner (and root and the user) refuses whatever the mask, since the
//   owner's chmod g+w would unmask it; a folder's default ACL that grants
//   write refuses too, since new files inherit it; an NFSv4 ACL refuses.
// The one exception is a root-owned sticky folder above (such as /tmp), in
// which no one can rename or remove what is not theirs.
//
// Folders are walked from / down by descriptors (O_PATH where a folder may
// only be searched), each step checked with fstat and no link followed that
// the rule does not trust; the folder at the end is held, and the files in
// it are opened relative to it, so what is used is what was checked.
//
// Windows has no owners or modes of this kind: there the rule trusts every
// file, and a held folder is its path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vx {

// Who may own a menu's files besides root: the user id on POSIX. Windows has
// no such number; there it is 0 and nothing checks it.
using UserId = std::uint32_t;

// The user this program runs as.
UserId effective_user();

// Who the files are checked for.
struct TrustedUser {
  UserId uid = 0;
  // The user's private group, when the user has one (see above).
  std::optional<std::uint32_t> private_group;
  // Whether the local password file holds the account; for one it does not
  // hold, a refusal for group write says how to take it away.
  bool local = true;
};

// The user `uid`, from the local password file `passwd_file` (the user's
// name and primary group, and the others' primary groups) and the local
// group file `group_file`.
TrustedUser trusted_user(UserId uid, const char* passwd_file = "/etc/passwd",
                         const char* group_file = "/etc/group");

// Where a thing stands in a walk: a folder above what is checked (where a
// root-owned sticky folder may be writable by all) or the thing itself.
enum class TrustPlace { above, itself };

// Why `fd` (any descriptor, O_PATH included) may not be used for `user`, as
// the rest of a sentence ("is writable by every user (mode 0777)"); "" when
// it may. `shown` is the path that a chmod advice names.
std::string distrust_reason(int fd, const TrustedUser& user, TrustPlace place,
                            const std::string& shown);

// What came of opening a path under the rule.
struct TrustOutcome {
  enum Result {
    trusted,  // held
    missing,  // a folder on the way does not exist (`culprit` names it)
    refused,  // `culprit` may not be used: `reason` says why
    failed,   // it could not be checked: `error` is an errno value
  };
  Result result = trusted;
  std::string culprit;  // the path at fault
  std::string reason;   // "is writable by every user (mode 0777)"
  int error = 0;

  bool ok() const { return result == trusted; }
  // "it is writable by ..." when the culprit is `path` itself, else
  // "/srv is writable by ..."; for failed, "cannot be checked: REASON".
  std::string because(const std::string& path) const;
};

// Whether new folders are made on the way.
enum class MakeFolders {
  no,
  // Missing folders are made, mode 0700, each by a descriptor of the one
  // above it, which the rule has passed.
  private_to_user,
  // The same, mode 0755 whatever the umask: the folders above a menu that
  // every user reads (root's shared menu).
  readable_by_all,
};

// A folder held open after the rule passed it and every folder above it.
// Moving it moves the descriptor.
class TrustedFolder {
 public:
  TrustedFolder() = default;
  ~TrustedFolder();
  TrustedFolder(TrustedFolder&& other) noexcept;
  TrustedFolder& operator=(TrustedFolder&& other) noexcept;
  TrustedFolder(const TrustedFolder&) = delete;
  TrustedFolder& operator=(const TrustedFolder&) = delete;

  // Opens the absolute `path` (a folder) for `user`. A link on the way
  // counts by its owner and its target is walked by the same rule.
  static TrustedFolder open(const std::string& path, const TrustedUser& user, MakeFolders make,
                            TrustOutcome& outcome);

  bool held() const { return held_; }
  // An O_PATH descriptor on POSIX: for openat, fstatat, renameat and the like.
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // The path of a name in the folder, for messages.
  std::string path_of(const std::string& name) const;
  // A second hold on the same folder.
  TrustedFolder duplicate() const;

 private:
  int fd_ = -1;
  bool held_ = false;
  std::string path_;
};

// Where a file named in a held folder really is: in that folder, or for a
// link (which must belong to root or the user) in the folder of its target,
// walked and held by the same rule; `name` is then the target's own name.
struct TrustedFile {
  TrustedFolder folder;
  std::string name;
  bool link = false;
};

// Follows `name` in `folder`: a file that is no link, or missing, is itself;
// a link is judged by its owner and its target's folder opened by the rule.
TrustOutcome resolve_trusted_file(const TrustedFolder& folder, const std::string& name,
                                  const TrustedUser& user, TrustedFile& file);

// Judges the file `name` in `folder` (a link: its target, see above) by the
// rule; a file that does not exist is missing. For a check before the file
// is used: whoever reads it judges the descriptor they read.
TrustOutcome judge_file(const TrustedFolder& folder, const std::string& name,
                        const TrustedUser& user);

}  // namespace vx
