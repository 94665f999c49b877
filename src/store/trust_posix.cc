// The trust rule on POSIX: owners, mode bits, groups and POSIX ACLs, judged
// on descriptors.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

#include "store/paths.h"
#include "store/trust.h"

namespace vx {

static_assert(std::is_same_v<UserId, uid_t>, "a user id fits UserId");

namespace {

constexpr int kMostLinks = 40;

// The tags of the kernel's POSIX ACL attribute (linux/posix_acl_xattr.h).
constexpr std::uint16_t kAclUserObj = 0x01;
constexpr std::uint16_t kAclUser = 0x02;
constexpr std::uint16_t kAclGroupObj = 0x04;
constexpr std::uint16_t kAclGroup = 0x08;
constexpr std::uint16_t kAclOther = 0x20;
constexpr std::uint16_t kAclWrite = 0x02;
constexpr std::uint32_t kAclVersion = 2;

std::string format(const char* form, unsigned a, unsigned b = 0) {
  char text[96];
  std::snprintf(text, sizeof text, form, a, b);
  return text;
}

// The path of a descriptor that the attribute calls can take: they do not
// take O_PATH descriptors themselves, and a path of its own could be
// replaced between the check and the call.
std::string proc_path(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// Reads one attribute; false with errno set when it cannot. A missing or
// unsupported attribute gives true and an empty value.
bool read_attribute(int fd, const char* name, std::vector<unsigned char>& value) {
  value.clear();
  const std::string path = proc_path(fd);
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = ::getxattr(path.c_str(), name, nullptr, 0);
    if (size < 0) return errno == ENODATA || errno == ENOTSUP || errno == EOPNOTSUPP;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = ::getxattr(path.c_str(), name, value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return true;
    }
    // It grew meanwhile: ask again.
    if (errno != ERANGE) return false;
  }
  errno = ERANGE;
  return false;
}

// Why an ACL (the bytes of a system.posix_acl_* attribute) lets someone
// other than root, the user and the owner write; "" when it does not.
std::string acl_writers(const std::vector<unsigned char>& acl, const struct stat& info,
                        const TrustedUser& user, const char* which) {
  if (acl.empty()) return std::string();
  auto word16 = [&acl](std::size_t at) {
    return static_cast<std::uint16_t>(acl[at] | acl[at + 1] << 8);
  };
  auto word32 = [&acl](std::size_t at) {
    return static_cast<std::uint32_t>(acl[at] | acl[at + 1] << 8 | acl[at + 2] << 16 |
                                      static_cast<std::uint32_t>(acl[at + 3]) << 24);
  };
  if (acl.size() < 4 || (acl.size() - 4) % 8 != 0 || word32(0) != kAclVersion) {
    return std::string("has ") + which + " that cannot be read";
  }
  for (std::size_t at = 4; at < acl.size(); at += 8) {
    const std::uint16_t tag = word16(at);
    if ((word16(at + 2) & kAclWrite) == 0) continue;
    const std::uint32_t id = word32(at + 4);
    const std::string acl_name = std::string(" through ") + which;
    switch (tag) {
      case kAclUserObj:
        break;
      case kAclUser:
        if (id != 0 && id != user.uid && id != info.st_uid) {
          return format("grants write to user %u", id) + acl_name;
        }
        break;
      case kAclGroupObj:
        if (info.st_gid != user.private_group) {
          return format("grants write to its group (gid %u)", info.st_gid) + acl_name;
        }
        break;
      case kAclGroup:
        if (id != user.private_group) return format("grants write to group %u", id) + acl_name;
        break;
      case kAclOther:
        return "grants write to every user" + acl_name;
      default:
        // The mask, which the owner can widen at any time, decides nothing.
        break;
    }
  }
  return std::string();
}

// What the ACL attributes of `fd` allow, as a reason; "" when nothing that
// the mode bits do not show.
std::string acl_reason(int fd, const struct stat& info, const TrustedUser& user) {
  std::vector<unsigned char> value;
  if (!read_attribute(fd, "system.nfs4_acl", value)) {
    return std::string("has ACLs that cannot be read (") + std::strerror(errno) + ")";
  }
  if (!value.empty()) return "has an NFSv4 ACL, which cannot be checked";
  if (!read_attribute(fd, "system.posix_acl_access", value)) {
    return std::string("has an ACL that cannot be read (") + std::strerror(errno) + ")";
  }
  if (std::string why = acl_writers(value, info, user, "an ACL"); !why.empty()) return why;
  if (!S_ISDIR(info.st_mode)) return std::string();
  if (!read_attribute(fd, "system.posix_acl_default", value)) {
    return std::string("has a default ACL that cannot be read (") + std::strerror(errno) + ")";
  }
  return acl_writers(value, info, user, "its default ACL");
}

// The accounts of the local password file: name, user and primary group.
struct LocalAccount {
  std::string name;
  uid_t uid;
  gid_t gid;
};

// The file is read as it stands, not through the name service: an account
// it does not hold cannot be listed, and the modules of the name service
// would be loaded into every menu for a question only this file answers.
std::vector<LocalAccount> local_accounts(const char* file) {
  std::vector<LocalAccount> accounts;
  std::FILE* stream = std::fopen(file, "re");
  if (stream == nullptr) return accounts;
  while (const passwd* account = ::fgetpwent(stream)) {
    accounts.push_back(LocalAccount{account->pw_name, account->pw_uid, account->pw_gid});
  }
  std::fclose(stream);
  return accounts;
}

// Whether the local group file has `group` named `name` with no member but
// `name`.
bool group_of_one(const char* file, gid_t group, const std::string& name) {
  std::FILE* stream = std::fopen(file, "re");
  if (stream == nullptr) return false;
  bool alone = false;
  while (const struct group* entry = ::fgetgrent(stream)) {
    if (entry->gr_gid != group) continue;
    alone = name == entry->gr_name;
    for (char* const* member = entry->gr_mem; alone && *member != nullptr; ++member) {
      alone = name == *member;
    }
    break;
  }
  std::fclose(stream);
  return alone;
}

std::vector<std::string> split(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path + "/") {
    if (c != '/') {
      part += c;
    } else if (!part.empty()) {
      parts.push_back(part);
      part.clear();
    }
  }
  return parts;
}

std::string join(const std::string& folder, const std::string& name) {
  return (folder == "/" ? std::string() : folder) + "/" + name;
}

// The link at `name` in `folder`, read; false with errno set.
bool read_link(int folder, const std::string& name, std::string& target) {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = ::readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < buffer.size()) {
      target.assign(buffer.data(), static_cast<std::size_t>(n));
      if (target.empty()) {
        errno = ENOENT;
        return false;
      }
      return true;
    }
    if (buffer.size() > 65536) {
      errno = ENAMETOOLONG;
      return false;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// A link may be followed when root or the user owns it: only they can have
// put it in a folder that the rule passed.
std::string link_reason(const struct stat& info, const TrustedUser& user) {
  if (info.st_uid == 0 || info.st_uid == user.uid) return std::string();
  return format("is a link of another user (uid %u)", info.st_uid);
}

}  // namespace

UserId effective_user() {
  return ::geteuid();
}

TrustedUser trusted_user(UserId uid, const char* passwd_file, const char* group_file) {
  TrustedUser user;
  user.uid = uid;
  const std::vector<LocalAccount> accounts = local_accounts(passwd_file);
  const LocalAccount* own = nullptr;
  for (const LocalAccount& account : accounts) {
    if (account.uid == uid) {
      own = &account;
      break;
    }
  }
  user.local = own != nullptr;
  if (own == nullptr) return user;
  for (const LocalAccount& account : accounts) {
    if (account.gid == own->gid && account.name != own->name) return user;
  }
  if (group_of_one(group_file, own->gid, own->name)) user.private_group = own->gid;
  return user;
}

std::string distrust_reason(int fd, const TrustedUser& user, TrustPlace place,
                            const std::string& shown) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::string("cannot be checked: ") + std::strerror(errno);
  if (S_ISLNK(info.st_mode)) return link_reason(info, user);
  const auto mode = static_cast<unsigned>(info.st_mode & 07777);
  // Where others cannot rename or remove what is not theirs.
  const bool shared_sticky =
      place == TrustPlace::above && info.st_uid == 0 && (info.st_mode & S_ISVTX) != 0;
  if ((info.st_mode & S_IWOTH) != 0 && !shared_sticky) {
    return format("is writable by every user (mode %04o)", mode);
  }
  if (info.st_uid != 0 && info.st_uid != user.uid) {
    return format("belongs to another user (uid %u)", info.st_uid);
  }
  if (shared_sticky) return std::string();
  if (std::string why = acl_reason(fd, info, user); !why.empty()) return why;
  if ((info.st_mode & S_IWGRP) != 0 && info.st_gid != user.private_group) {
    std::string why = format("is writable by its group (gid %u, mode %04o)", info.st_gid, mode);
    // The group of an account from a directory service cannot be listed,
    // so it is never taken for private; the user can end the doubt.
    if (!user.local) why += "; run chmod g-w " + shown;
    return why;
  }
  return std::string();
}

std::string TrustOutcome::because(const std::string& path) const {
  if (result == failed) {
    return (culprit.empty() || culprit == path ? std::string("it") : culprit) +
           " cannot be checked: " + std::strerror(error);
  }
  if (result == missing) return culprit + " does not exist";
  return (culprit == path ? std::string("it") : culprit) + " " + reason;
}

TrustedFolder::~TrustedFolder() {
  if (fd_ >= 0) ::close(fd_);
}

TrustedFolder::TrustedFolder(TrustedFolder&& other) noexcept
    : fd_(other.fd_), held_(other.held_), path_(std::move(other.path_)) {
  other.fd_ = -1;
  other.held_ = false;
}

TrustedFolder& TrustedFolder::operator=(TrustedFolder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    held_ = other.held_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
    other.held_ = false;
  }
  return *this;
}

std::string TrustedFolder::path_of(const std::string& name) const {
  return join(path_, name);
}

TrustedFolder TrustedFolder::duplicate() const {
  TrustedFolder copy;
  if (!held_) return copy;
  copy.fd_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  copy.held_ = copy.fd_ >= 0;
  copy.path_ = path_;
  return copy;
}

namespace {

// One folder of the walk: its descriptor and the path it was reached by.
struct Step {
  int fd;
  std::string path;
};

// Walks `path` from / by descriptors; see TrustedFolder::open.
class Walk {
 public:
  Walk(const TrustedUser& user, MakeFolders make, TrustOutcome& outcome)
      : user_(user), make_(make), outcome_(outcome) {}
  ~Walk() {
    for (const Step& step : steps_) ::close(step.fd);
  }

  // The folder's descriptor, or -1 with the outcome set.
  int run(const std::string& path, std::string& reached) {
    outcome_ = TrustOutcome{};
    std::vector<std::string> parts = split(path);
    if (!start()) return -1;
    // The parts still to walk, last first.
    std::vector<std::string> rest(parts.rbegin(), parts.rend());
    int links = 0;
    while (!rest.empty()) {
      const std::string part = rest.back();
      rest.pop_back();
      if (part == ".") continue;
      if (part == "..") {
        // The folder above was checked on the way down.
        if (steps_.size() > 1) {
          ::close(steps_.back().fd);
          steps_.pop_back();
        }
        continue;
      }
      const Step& at = steps_.back();
      const std::string next = join(at.path, part);
      int fd = ::openat(at.fd, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0 && errno == ENOENT && make_ != MakeFolders::no) {
        fd = make_folder(at.fd, part);
        if (fd < 0 && errno == EEXIST) {
          fd = ::openat(at.fd, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        }
      }
      if (fd < 0) {
        if (errno == ENOENT) return stop(TrustOutcome::missing, next, "", 0);
        return stop(TrustOutcome::failed, next, "", errno);
      }
      struct stat info {};
      if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return stop(TrustOutcome::failed, next, "", error);
      }
      if (S_ISLNK(info.st_mode)) {
        ::close(fd);
        if (std::string why = link_reason(info, user_); !why.empty()) {
          return stop(TrustOutcome::refused, next, why, 0);
        }
        if (++links > kMostLinks) return stop(TrustOutcome::failed, next, "", ELOOP);
        std::string target;
        if (!read_link(at.fd, part, target)) {
          return stop(TrustOutcome::failed, next, "", errno);
        }
        if (target[0] == '/') {
          while (steps_.size() > 1) {
            ::close(steps_.back().fd);
            steps_.pop_back();
          }
        }
        const std::vector<std::string> more = split(target);
        rest.insert(rest.end(), more.rbegin(), more.rend());
        continue;
      }
      if (!S_ISDIR(info.st_mode)) {
        ::close(fd);
        return stop(TrustOutcome::failed, next, "", ENOTDIR);
      }
      steps_.push_back(Step{fd, next});
      if (!rest.empty() && !judge(TrustPlace::above)) return -1;
    }
    reached = steps_.back().path;
    if (!judge(TrustPlace::itself)) return -1;
    const int held = steps_.back().fd;
    steps_.pop_back();
    return held;
  }

 private:
  bool start() {
    const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) return stop(TrustOutcome::failed, "/", "", errno) >= 0;
    steps_.push_back(Step{root, "/"});
    return true;
  }

  // Judges the last folder reached.
  bool judge(TrustPlace place) {
    const Step& step = steps_.back();
    const std::string why = distrust_reason(step.fd, user_, place, step.path);
    if (why.empty()) return true;
    stop(TrustOutcome::refused, step.path, why, 0);
    return false;
  }

  // A missing folder, made in a folder the rule passed: private to the user,
  // or readable by all.
  int make_folder(int parent, const std::string& name) {
    const mode_t mode = make_ == MakeFolders::readable_by_all ? 0755 : 0700;
    if (::mkdirat(parent, name.c_str(), mode) != 0) return -1;
    // The umask may have taken bits away, the owner's own rights among
    // them, so the mode goes on before the folder is opened; by name, in a
    // folder the rule passed, where nobody else can put another in its place.
    if (::fchmodat(parent, name.c_str(), mode, 0) != 0) return -1;
    return ::openat(parent, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  }

  int stop(TrustOutcome::Result result, const std::string& culprit, const std::string& reason,
           int error) {
    outcome_.result = result;
    outcome_.culprit = culprit;
    outcome_.reason = reason;
    outcome_.error = error;
    return -1;
  }

  const TrustedUser& user_;
  MakeFolders make_;
  TrustOutcome& outcome_;
  std::vector<Step> steps_;
};

// `path` made absolute against the working folder.
bool absolute(const std::string& path, std::string& result) {
  if (!path.empty() && path[0] == '/') {
    result = path;
    return true;
  }
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE || buffer.size() > (1U << 20)) return false;
    buffer.resize(buffer.size() * 2);
  }
  result = join(buffer.data(), path);
  return true;
}

}  // namespace

TrustedFolder TrustedFolder::open(const std::string& path, const TrustedUser& user,
                                  MakeFolders make, TrustOutcome& outcome) {
  TrustedFolder folder;
  std::string full;
  if (!absolute(path, full)) {
    outcome = TrustOutcome{TrustOutcome::failed, path, "", errno};
    return folder;
  }
  std::string reached;
  const int fd = Walk(user, make, outcome).run(full, reached);
  if (fd < 0) {
    // Messages name the path as the caller gave it.
    if (outcome.culprit == reached || outcome.culprit == full) outcome.culprit = path;
    return folder;
  }
  folder.fd_ = fd;
  folder.held_ = true;
  folder.path_ = path;
  return folder;
}

TrustOutcome resolve_trusted_file(const TrustedFolder& folder, const std::string& name,
                                  const TrustedUser& user, TrustedFile& file) {
  TrustOutcome outcome;
  file.folder = folder.duplicate();
  file.name = name;
  file.link = false;
  if (!file.folder.held()) return TrustOutcome{TrustOutcome::failed, folder.path(), "", errno};
  for (int links = 0;; ++links) {
    struct stat info {};
    if (::fstatat(file.folder.fd(), file.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return outcome;
      return TrustOutcome{TrustOutcome::failed, file.folder.path_of(file.name), "", errno};
    }
    if (!S_ISLNK(info.st_mode)) return outcome;
    const std::string shown = file.folder.path_of(file.name);
    if (std::string why = link_reason(info, user); !why.empty()) {
      return TrustOutcome{TrustOutcome::refused, shown, why, 0};
    }
    if (links >= kMostLinks) return TrustOutcome{TrustOutcome::failed, shown, "", ELOOP};
    std::string target;
    if (!read_link(file.folder.fd(), file.name, target)) {
      return TrustOutcome{TrustOutcome::failed, shown, "", errno};
    }
    if (target[0] != '/') target = join(file.folder.path(), target);
    std::string base = base_name(target);
    if (base.empty() || base == "." || base == "..") {
      return TrustOutcome{TrustOutcome::failed, target, "", EISDIR};
    }
    TrustedFolder next = TrustedFolder::open(folder_of(target), user, MakeFolders::no, outcome);
    if (!outcome.ok()) return outcome;
    file.folder = std::move(next);
    file.name = std::move(base);
    file.link = true;
  }
}

TrustOutcome judge_file(const TrustedFolder& folder, const std::string& name,
                        const TrustedUser& user) {
  TrustedFile file;
  TrustOutcome outcome = resolve_trusted_file(folder, name, user, file);
  if (!outcome.ok()) return outcome;
  const std::string shown = file.folder.path_of(file.name);
  const int fd = ::openat(file.folder.fd(), file.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    return TrustOutcome{errno == ENOENT ? TrustOutcome::missing : TrustOutcome::failed, shown, "",
                        errno};
  }
  std::string why = distrust_reason(fd, user, TrustPlace::itself, shown);
  ::close(fd);
  if (why.empty()) return outcome;
  return TrustOutcome{TrustOutcome::refused, shown, why, 0};
}

}  // namespace vx
