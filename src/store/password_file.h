// The passwords of a hashed menu. The data file keeps its two passwords in
// clear, which every user can read in a shared menu folder; a folder that
// also holds "velmarix.hash" keeps them there instead, as crypt(3) hashes
// (yescrypt), and the data file's password fields stay empty.
//
// The file is two lines, each ended by a line feed: the hash of the program
// password, then that of the configuration password; an empty line means no
// password. Only libcrypt's strong methods are taken: yescrypt, which the
// menu makes, and gost-yescrypt, bcrypt, sha512crypt and scrypt. The file is
// mode 0644, since the menu runs as each user and must read it, and is
// judged by the same trust rule as the data file (store/trust.h), and never
// a symbolic link. A hashed data file carries a mark in its password fields
// (see kHashedMark), so a lost hash file closes every gate.
//
// libcrypt is not on Windows, so there no hash can be made or checked: a
// menu with a hash file is broken, every gate refuses and nothing is saved.
#pragma once

#include <cstddef>
#include <string>

#include "store/file_system.h"
#include "store/replace_file.h"
#include "store/trust.h"
#include "types/records.h"

namespace vx {

constexpr const char* kHashFileName = "velmarix.hash";

// The longest hash a line may hold: libcrypt's CRYPT_OUTPUT_SIZE.
constexpr std::size_t kLongestHash = 384;

enum class PasswordKind { program, config };

struct PasswordHashes {
  std::string program;  // "" when there is no password
  std::string config;

  std::string& of(PasswordKind kind) { return kind == PasswordKind::program ? program : config; }
  const std::string& of(PasswordKind kind) const {
    return kind == PasswordKind::program ? program : config;
  }
};

enum class HashState {
  clear,   // no hash file: the data file's own fields hold the passwords
  hashed,  // the hash file was read
  broken,  // a hash file that cannot be read or trusted: no password opens
};

// The passwords of one menu folder as this run knows them.
struct Passwords {
  HashState state = HashState::clear;
  PasswordHashes hashes;  // when hashed
  // When broken, why, as the rest of a sentence after the file's name: "is
  // writable by every user", "line 2 is an MD5 hash, which is too weak; ...".
  std::string reason;
};

// "velmarix.hash" in the folder of the data file at `data_file_path`.
std::string hash_file_path(const std::string& data_file_path);

// Reads the hash file of a held menu folder, judged by the trust rule for
// `user`. A missing file gives the state clear.
Passwords read_passwords(const TrustedFolder& folder, const TrustedUser& user);

// Why a line cannot stand in the file, as the rest of a sentence after what
// names the line ("line 2", "config_password_hash"): "is an MD5 hash, which
// is too weak; ...", "is not a hash of a strong method"; "" when it can (an
// empty line, or the hash of a strong method).
std::string hash_line_fault(const std::string& line);

// The file's text, and back. parse_hash_file gives "" and sets `hashes`, or
// gives why the text is not of that form, as Passwords::reason says it.
std::string hash_file_text(const PasswordHashes& hashes);
std::string parse_hash_file(const std::string& text, PasswordHashes& hashes);

// Writes the hash file of a held folder whole (mode 0644, see replace_file).
WriteOutcome write_hash_file(const TrustedFolder& folder, const PasswordHashes& hashes);

// What a hashed menu's data file holds in both password fields: a value no
// key can type (the line editor takes no control bytes), so that a menu
// whose hash file is lost asks for a password nobody can give, in any
// program that reads the file, rather than for none. It lives in the file
// only: a loaded store holds empty fields in its place.
constexpr char kHashedMark[] = "\x01hashed";

// Whether either password field holds the mark.
bool has_hashed_mark(const MenuStore& store);
// Puts the mark in both fields, or takes it out (the fields then empty).
void set_hashed_mark(MenuStore& store);
void clear_hashed_mark(MenuStore& store);

// A yescrypt hash of `clear` with a fresh salt; "" when none can be made.
std::string hash_password(const char* clear);
// Whether `typed` is the password that `hash` was made from.
bool hash_matches(const std::string& hash, const char* typed);

// Whether the menu asks for that password: a set field or hash; always in a
// menu whose hash file is broken.
bool password_set(const MenuStore& store, const Passwords& passwords, PasswordKind kind);
// Whether `typed` opens it; never in a broken menu.
bool password_matches(const MenuStore& store, const Passwords& passwords, PasswordKind kind,
                      const char* typed);

}  // namespace vx
