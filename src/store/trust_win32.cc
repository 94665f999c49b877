// The trust rule on Windows, which has no owners and modes of this kind: a
// menu folder there is one user's, and every file is trusted. A held folder
// is its path.
#include <windows.h>

#include "store/file_system.h"
#include "store/paths.h"
#include "store/trust.h"
#include "store/win32_system.h"

namespace vx {

UserId effective_user() {
  return 0;
}

TrustedUser trusted_user(UserId uid, const char*, const char*) {
  TrustedUser user;
  user.uid = uid;
  return user;
}

std::string distrust_reason(int, const TrustedUser&, TrustPlace, const std::string&) {
  return std::string();
}

std::string TrustOutcome::because(const std::string& path) const {
  return (culprit.empty() || culprit == path ? std::string("it") : culprit) + " " + reason;
}

TrustedFolder::~TrustedFolder() = default;

TrustedFolder::TrustedFolder(TrustedFolder&& other) noexcept
    : fd_(-1), held_(other.held_), path_(std::move(other.path_)) {
  other.held_ = false;
}

TrustedFolder& TrustedFolder::operator=(TrustedFolder&& other) noexcept {
  held_ = other.held_;
  path_ = std::move(other.path_);
  other.held_ = false;
  return *this;
}

std::string TrustedFolder::path_of(const std::string& name) const {
  if (path_.empty() || path_ == ".") return name;
  const char last = path_.back();
  return last == '/' || last == '\\' ? path_ + name : path_ + "/" + name;
}

TrustedFolder TrustedFolder::duplicate() const {
  TrustedFolder copy;
  copy.held_ = held_;
  copy.path_ = path_;
  return copy;
}

TrustedFolder TrustedFolder::open(const std::string& path, const TrustedUser&, MakeFolders make,
                                  TrustOutcome& outcome) {
  outcome = TrustOutcome{};
  // A folder yet to be made is missing, as on POSIX: the first save makes it.
  if (make == MakeFolders::no && !path.empty() && path != "." &&
      ::GetFileAttributesW(wide_path(path).c_str()) == INVALID_FILE_ATTRIBUTES) {
    outcome = TrustOutcome{TrustOutcome::missing, path, "", 0};
    return TrustedFolder();
  }
  if (make != MakeFolders::no) {
    if (const int error = make_missing_folders(path); error != 0) {
      outcome = TrustOutcome{TrustOutcome::failed, path, "", error};
      return TrustedFolder();
    }
  }
  TrustedFolder folder;
  folder.held_ = true;
  folder.path_ = path;
  return folder;
}

TrustOutcome resolve_trusted_file(const TrustedFolder& folder, const std::string& name,
                                  const TrustedUser&, TrustedFile& file) {
  file.folder = folder.duplicate();
  file.name = name;
  file.link = false;
  return TrustOutcome{};
}

TrustOutcome judge_file(const TrustedFolder&, const std::string&, const TrustedUser&) {
  return TrustOutcome{};
}

}  // namespace vx
