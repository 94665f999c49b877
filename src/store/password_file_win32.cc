// The hash file on Windows, where libcrypt's yescrypt is not to be had: a
// menu whose passwords are hashed cannot be checked, so it is broken and no
// gate opens, rather than open to anyone.
#include <windows.h>

#include "store/password_file.h"
#include "store/win32_system.h"

namespace vx {

Passwords read_passwords(const TrustedFolder& folder, const TrustedUser&) {
  const std::string hash_path = folder.path_of(kHashFileName);
  const DWORD attributes = ::GetFileAttributesW(wide_path(hash_path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return Passwords{};
  }
  // Whatever stands there, the passwords it would hold cannot be checked.
  Passwords passwords;
  passwords.state = HashState::broken;
  passwords.reason = "holds hashes that Windows cannot check";
  return passwords;
}

std::string hash_password(const char*) {
  return std::string();
}

bool hash_matches(const std::string&, const char*) {
  return false;
}

}  // namespace vx
