// The hash file and the password checks that need no system call.
#include "store/password_file.h"

#include <cstring>

#include "store/held_files.h"
#include "store/paths.h"

namespace vx {

namespace {

// Characters of a crypt(3) hash: the method's "$...$" prefix, its
// parameters ('=' in sha512crypt's "rounds="), salt and hash in its own
// base-64 alphabet.
bool hash_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '/' || c == '$' || c == '=';
}

bool starts_with(const std::string& line, const char* prefix) {
  return line.compare(0, std::strlen(prefix), prefix) == 0;
}

// The methods a password may be kept by: slow to guess, each with a cost
// that keeps pace with machines.
constexpr const char* kStrongMethods[] = {"$y$", "$gy$", "$2b$", "$2a$", "$2y$", "$6$", "$7$"};

// Methods that libcrypt can still check but that are guessed within hours
// or at once: named, so that whoever put the line there knows what to
// replace. Sun MD5 writes its rounds as "$md5,rounds=N$".
struct WeakMethod {
  const char* prefix;
  const char* name;
};
constexpr WeakMethod kWeakMethods[] = {
    {"$1$", "an MD5"}, {"$3$", "an NT"}, {"$md5$", "a Sun MD5"}, {"$md5,", "a Sun MD5"}};

// The DES forms: 13 characters of the crypt alphabet (which keep eight of
// the password), or "_" and 19 more in the extended form.
bool des_hash(const std::string& line) {
  const bool traditional = line.size() == 13;
  const bool extended = line.size() == 20 && line[0] == '_';
  if (!traditional && !extended) return false;
  for (std::size_t i = extended ? 1 : 0; i < line.size(); ++i) {
    if (line[i] == '$' || line[i] == '=' || !hash_character(line[i])) return false;
  }
  return true;
}

std::string too_weak(const char* name) {
  return std::string("is ") + name +
         " hash, which is too weak; set both passwords anew with vxsetup --import";
}

// A text field of the data file, for the clear passwords.
const char* clear_field(const MenuStore& store, PasswordKind kind) {
  return kind == PasswordKind::program ? store.program_password : store.config_password;
}

}  // namespace

std::string hash_line_fault(const std::string& line) {
  if (line.empty()) return std::string();
  for (const WeakMethod& method : kWeakMethods) {
    if (starts_with(line, method.prefix)) return too_weak(method.name);
  }
  if (des_hash(line)) return too_weak("a DES");
  constexpr const char* kNotStrong = "is not a hash of a strong method";
  if (line.size() > kLongestHash) return kNotStrong;
  for (char c : line) {
    if (!hash_character(c)) return kNotStrong;
  }
  for (const char* method : kStrongMethods) {
    if (starts_with(line, method)) return std::string();
  }
  return kNotStrong;
}

std::string hash_file_path(const std::string& data_file_path) {
  const std::size_t slash = data_file_path.find_last_of(path_separators());
  if (slash == std::string::npos) return kHashFileName;
  return data_file_path.substr(0, slash + 1) + kHashFileName;
}

std::string hash_file_text(const PasswordHashes& hashes) {
  return hashes.program + "\n" + hashes.config + "\n";
}

std::string parse_hash_file(const std::string& text, PasswordHashes& hashes) {
  constexpr const char* kNotAHashFile = "is not a hash file";
  const std::size_t first = text.find('\n');
  if (first == std::string::npos) return kNotAHashFile;
  const std::size_t second = text.find('\n', first + 1);
  if (second == std::string::npos || second + 1 != text.size()) return kNotAHashFile;
  const std::string program = text.substr(0, first);
  const std::string config = text.substr(first + 1, second - first - 1);
  if (std::string fault = hash_line_fault(program); !fault.empty()) return "line 1 " + fault;
  if (std::string fault = hash_line_fault(config); !fault.empty()) return "line 2 " + fault;
  hashes.program = program;
  hashes.config = config;
  return std::string();
}

WriteOutcome write_hash_file(const TrustedFolder& folder, const PasswordHashes& hashes) {
  const std::string text = hash_file_text(hashes);
  return replace_file_at(folder, kHashFileName, Bytes(text.begin(), text.end()),
                         FileMode::readable_by_all);
}

bool has_hashed_mark(const MenuStore& store) {
  return std::strcmp(store.program_password, kHashedMark) == 0 ||
         std::strcmp(store.config_password, kHashedMark) == 0;
}

void set_hashed_mark(MenuStore& store) {
  for (char* field : {store.program_password, store.config_password}) {
    std::memset(field, 0, sizeof store.program_password);
    std::memcpy(field, kHashedMark, sizeof kHashedMark);
  }
}

void clear_hashed_mark(MenuStore& store) {
  for (char* field : {store.program_password, store.config_password}) {
    if (std::strcmp(field, kHashedMark) == 0) std::memset(field, 0, sizeof store.program_password);
  }
}

bool password_set(const MenuStore& store, const Passwords& passwords, PasswordKind kind) {
  switch (passwords.state) {
    case HashState::clear:
      return clear_field(store, kind)[0] != '\0';
    case HashState::hashed:
      return !passwords.hashes.of(kind).empty();
    case HashState::broken:
      return true;
  }
  return true;
}

bool password_matches(const MenuStore& store, const Passwords& passwords, PasswordKind kind,
                      const char* typed) {
  switch (passwords.state) {
    case HashState::clear:
      return std::strcmp(clear_field(store, kind), typed) == 0;
    case HashState::hashed:
      return passwords.hashes.of(kind).empty() ? typed[0] == '\0'
                                               : hash_matches(passwords.hashes.of(kind), typed);
    case HashState::broken:
      return false;
  }
  return false;
}

}  // namespace vx
