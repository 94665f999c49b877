// Reading the hash file and hashing passwords on POSIX, with libcrypt.
#include <crypt.h>
#include <dlfcn.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "store/held_files.h"
#include "store/password_file.h"

namespace vx {

namespace {

// A hash file is two short lines; anything much longer is not one.
constexpr std::size_t kLongestHashFile = 4096;

static_assert(kLongestHash == CRYPT_OUTPUT_SIZE, "a line holds any hash libcrypt makes");

// libcrypt is loaded when a password is first hashed or checked against a
// hash, not at every start: most menus hold no hash, and a library mapped at
// start costs every run its pages. The package depends on libcrypt1; without
// it no hash can be made or checked, so every hashed gate stays shut.
struct CryptLibrary {
  decltype(&::crypt_rn) crypt_rn = nullptr;
  decltype(&::crypt_gensalt_rn) crypt_gensalt_rn = nullptr;
};

const CryptLibrary& crypt_library() {
  static const CryptLibrary library = [] {
    CryptLibrary loaded;
    void* handle = ::dlopen("libcrypt.so.1", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return loaded;
    loaded.crypt_rn = reinterpret_cast<decltype(&::crypt_rn)>(::dlsym(handle, "crypt_rn"));
    loaded.crypt_gensalt_rn =
        reinterpret_cast<decltype(&::crypt_gensalt_rn)>(::dlsym(handle, "crypt_gensalt_rn"));
    if (loaded.crypt_rn == nullptr || loaded.crypt_gensalt_rn == nullptr) return CryptLibrary{};
    return loaded;
  }();
  return library;
}

// Compares without stopping at the first difference, so that the time taken
// tells nothing of how much of a guess was right.
bool same_text(const char* a, const std::string& b) {
  const std::size_t length = std::strlen(a);
  unsigned char difference = length == b.size() ? 0 : 1;
  for (std::size_t i = 0; i < b.size(); ++i) {
    difference |= static_cast<unsigned char>(a[i < length ? i : 0] ^ b[i]);
  }
  return difference == 0;
}

Passwords broken(const std::string& reason) {
  Passwords passwords;
  passwords.state = HashState::broken;
  passwords.reason = reason;
  return passwords;
}

}  // namespace

Passwords read_passwords(const TrustedFolder& folder, const TrustedUser& user) {
  // No link is followed: whoever could place one could point it anywhere.
  const HeldRead read = read_held_file(folder, kHashFileName, user, kLongestHashFile + 1);
  if (!read.exists) return Passwords{};
  if (!read.distrust.empty()) return broken(read.distrust);
  switch (read.error) {
    case 0:
      break;
    case ELOOP:
      return broken("is a symbolic link");
    case EISDIR:
    case ENODEV:
      return broken("is not a regular file");
    default:
      return broken(std::string("cannot be read: ") + std::strerror(read.error));
  }
  if (read.bytes.size() > kLongestHashFile) return broken("is not a hash file");
  Passwords passwords;
  if (std::string fault =
          parse_hash_file(std::string(read.bytes.begin(), read.bytes.end()), passwords.hashes);
      !fault.empty()) {
    return broken(fault);
  }
  passwords.state = HashState::hashed;
  return passwords;
}

std::string hash_password(const char* clear) {
  const CryptLibrary& library = crypt_library();
  if (library.crypt_rn == nullptr) return std::string();
  char salt[CRYPT_GENSALT_OUTPUT_SIZE];
  if (library.crypt_gensalt_rn("$y$", 0, nullptr, 0, salt, sizeof salt) == nullptr) {
    return std::string();
  }
  // crypt_data is tens of kilobytes: too much for the stack of a dialog.
  auto data = std::make_unique<crypt_data>();
  const char* hash = library.crypt_rn(clear, salt, data.get(), sizeof *data);
  std::string result = hash != nullptr && hash[0] == '$' ? std::string(hash) : std::string();
  explicit_bzero(data.get(), sizeof *data);
  return result;
}

bool hash_matches(const std::string& hash, const char* typed) {
  const CryptLibrary& library = crypt_library();
  if (hash.empty() || hash[0] != '$' || library.crypt_rn == nullptr) return false;
  auto data = std::make_unique<crypt_data>();
  const char* computed = library.crypt_rn(typed, hash.c_str(), data.get(), sizeof *data);
  // crypt_rn gives a string starting with '*' on failure, never the hash.
  const bool match = computed != nullptr && computed[0] == '$' && same_text(computed, hash);
  explicit_bzero(data.get(), sizeof *data);
  return match;
}

}  // namespace vx
