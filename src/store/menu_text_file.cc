// Exporting and importing a menu folder's data file as text.
#include "store/menu_text_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "store/data_file.h"
#include "store/file_system.h"
#include "store/read_file.h"
#include "types/secure_wipe.h"

namespace vx {

ExportResult export_data_file(const std::string& path, bool with_passwords) {
  DataFile file(path);
  MenuStore store = default_store(kColourDefaults);
  const LoadOutcome loaded = file.load(store);
  ExportResult result;
  if (loaded.result == LoadResult::untrusted) {
    result.error = "refusing " + path + ": " + loaded.reason;
    return result;
  }
  if (loaded.result != LoadResult::loaded) {
    const int error = loaded.result == LoadResult::missing ? ENOENT : loaded.error;
    result.error = "cannot read " + path + ": " + std::strerror(error);
    return result;
  }
  const Passwords& passwords = file.passwords();
  if (passwords.state == HashState::broken && with_passwords) {
    result.error = "cannot read the passwords: " + file.hash_path() + " " + passwords.reason;
    return result;
  }
  result.text = export_text(store, with_passwords,
                            passwords.state == HashState::hashed ? &passwords.hashes : nullptr);
  return result;
}

namespace {

// Sets the hashes of a menu that is hashed, or that the text makes so, from
// the text; false with `failure` set when it cannot.
bool hash_text_passwords(DataFile& file, const TextPasswords& given, MenuStore& store,
                         std::string& failure) {
  Passwords& passwords = file.passwords();
  if (passwords.state == HashState::broken) {
    // A text that gives both passwords needs nothing of the hash file: it
    // is written anew, which is the way out of a lost, weak or untrusted one.
    const bool both_given = (given.program_given || given.program_hash_given) &&
                            (given.config_given || given.config_hash_given);
    if (!both_given) {
      failure = "cannot read the passwords: " + file.hash_path() + " " + passwords.reason +
                "; a text that gives both passwords replaces it";
      return false;
    }
    passwords = Passwords{};
    passwords.state = HashState::hashed;
  }
  if (passwords.state != HashState::hashed && !given.program_hash_given &&
      !given.config_hash_given) {
    return true;
  }
  const struct {
    PasswordKind kind;
    bool hash_given, clear_given;
    char* clear;  // the text's password, else the old file's
  } kinds[] = {
      {PasswordKind::program, given.program_hash_given, given.program_given,
       store.program_password},
      {PasswordKind::config, given.config_hash_given, given.config_given, store.config_password},
  };
  const bool was_clear = passwords.state == HashState::clear;
  for (const auto& k : kinds) {
    std::string& hash = passwords.hashes.of(k.kind);
    if (k.hash_given) {
      hash = given.hashes.of(k.kind);
    } else if (k.clear_given || was_clear) {
      // The hash of the very password given stays: a new salt would make
      // the same text write a new file every time.
      if (k.clear[0] == '\0') {
        hash.clear();
      } else if (was_clear || hash.empty() || !hash_matches(hash, k.clear)) {
        hash = hash_password(k.clear);
        if (hash.empty()) {
          failure = "cannot hash a password: libcrypt made no hash";
          return false;
        }
      }
    }
    secure_wipe(k.clear, sizeof store.program_password);
  }
  passwords.state = HashState::hashed;
  return true;
}

}  // namespace

FileImportResult import_data_file(const std::string& text, const std::string& path,
                                  const ImportOptions& options) {
  // DataFile replaces the file with replace_file (keep_existing) under the
  // save lock, and only while the file still holds what was read here, so
  // a menu saving at the same moment is never overwritten unseen.
  DataFile file(path);
  MenuStore base = default_store(kColourDefaults);
  FileImportResult result;
  const LoadOutcome loaded = file.load(base);
  if (loaded.result == LoadResult::untrusted) {
    result.failure = "refusing " + path + ": " + loaded.reason;
    return result;
  }
  if (loaded.result == LoadResult::unreadable) {
    result.failure = "cannot read " + path + ": " + std::strerror(loaded.error);
    return result;
  }
  MenuStore store;
  TextPasswords given;
  result.errors = import_text(text, base, store, &given, options.text).errors;
  if (!result.errors.empty()) return result;
  if (!hash_text_passwords(file, given, store, result.failure)) return result;
  file.add_missing_mark();
  result.changed = file.pending_write(store).any();
  if (!result.changed) return result;
  const SaveOutcome saved = file.save(store);
  if (!saved.ok()) {
    result.failure = "cannot write " + path + ": " + save_failure_reason(saved);
    result.changed = false;
  }
  return result;
}

bool read_text_source(const std::string& name, std::string& text, std::string& error) {
  const bool standard_input = name == "-";
  const std::string shown = standard_input ? "standard input" : name;
  const int fd = open_for_reading(name);
  if (fd < 0) {
    error = "cannot read " + shown + ": " + std::strerror(errno);
    return false;
  }
  text.clear();
  const int error_number = read_up_to(fd, static_cast<std::size_t>(-1), text);
  if (!standard_input) ::close(fd);
  if (error_number != 0) {
    error = "cannot read " + shown + ": " + std::strerror(error_number);
    return false;
  }
  return true;
}

}  // namespace vx
