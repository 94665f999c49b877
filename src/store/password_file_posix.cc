// Reading the hash file and hashing passwords on POSIX, with libcrypt.
#include <crypt.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "store/password_file.h"
#include "store/read_file.h"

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

Passwords read_passwords(const std::string& hash_path, UserId user) {
  // No link is followed: whoever could place one could point it anywhere.
  const int fd =
      ::open(hash_path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return Passwords{};
    if (errno == ELOOP) return broken("is a symbolic link");
    return broken(std::string("cannot be read: ") + std::strerror(errno));
  }
  struct stat info {};
  std::string reason;
  if (::fstat(fd, &info) != 0) {
    reason = std::string("cannot be read: ") + std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    reason = "is not a regular file";
  } else if ((info.st_mode & S_IWOTH) != 0) {
    reason = "is writable by every user";
  } else if (info.st_uid != 0 && info.st_uid != user) {
    reason = "belongs to another user";
  }
  std::string text;
  if (reason.empty()) {
    const int error = read_up_to(fd, kLongestHashFile + 1, text);
    if (error != 0) {
      reason = std::string("cannot be read: ") + std::strerror(error);
    } else if (text.size() > kLongestHashFile) {
      reason = "is not a hash file";
    }
  }
  ::close(fd);
  if (!reason.empty()) return broken(reason);
  Passwords passwords;
  if (std::string fault = parse_hash_file(text, passwords.hashes); !fault.empty()) {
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
