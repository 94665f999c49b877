// The hash file and the password checks that need no system call.
#include "store/password_file.h"

#include <cstring>

#include "store/held_files.h"
#include "store/paths.h"

namespace vx {

namespace {

// Characters of a crypt(3) hash: the method's "$...$" prefix, its
// parameters, salt and hash in its own base-64 alphabet.
bool hash_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '/' || c == '$';
}

// A text field of the data file, for the clear passwords.
const char* clear_field(const MenuStore& store, PasswordKind kind) {
  return kind == PasswordKind::program ? store.program_password : store.config_password;
}

}  // namespace

// An empty line, or a hash made by one of libcrypt's "$" methods (never the
// old DES form, which keeps eight characters and is guessed at once).
bool valid_hash_line(const std::string& line) {
  if (line.empty()) return true;
  if (line[0] != '$' || line.size() > kLongestHash) return false;
  for (char c : line) {
    if (!hash_character(c)) return false;
  }
  return true;
}

std::string hash_file_path(const std::string& data_file_path) {
  const std::size_t slash = data_file_path.find_last_of(path_separators());
  if (slash == std::string::npos) return kHashFileName;
  return data_file_path.substr(0, slash + 1) + kHashFileName;
}

std::string hash_file_text(const PasswordHashes& hashes) {
  return hashes.program + "\n" + hashes.config + "\n";
}

bool parse_hash_file(const std::string& text, PasswordHashes& hashes) {
  const std::size_t first = text.find('\n');
  if (first == std::string::npos) return false;
  const std::size_t second = text.find('\n', first + 1);
  if (second == std::string::npos || second + 1 != text.size()) return false;
  const std::string program = text.substr(0, first);
  const std::string config = text.substr(first + 1, second - first - 1);
  if (!valid_hash_line(program) || !valid_hash_line(config)) return false;
  hashes.program = program;
  hashes.config = config;
  return true;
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
