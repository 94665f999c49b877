// Exporting and importing a menu folder's data file as text.
#include "store/menu_text_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "store/data_file.h"
#include "store/file_system.h"
#include "store/menu_diff.h"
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
                            passwords.state == HashState::hashed ? &passwords.hashes : nullptr,
                            &file.help(), file.code_page());
  if (!file.help_fault().empty()) {
    result.warning =
        help_file_path(path) + " " + file.help_fault() + "; the text has no help lines";
  }
  return result;
}

namespace {

// What one password is, before or after an import, for telling whether it
// changed: unset, a clear text, a hash, or unknown (a broken hash file).
struct PasswordView {
  enum Kind { none, clear, hash, unknown } kind = none;
  std::string value;
};

PasswordView password_view(const Passwords& passwords, const char* clear, PasswordKind kind) {
  switch (passwords.state) {
    case HashState::clear:
      return clear[0] == '\0' ? PasswordView{} : PasswordView{PasswordView::clear, clear};
    case HashState::hashed: {
      const std::string& hash = passwords.hashes.of(kind);
      return hash.empty() ? PasswordView{} : PasswordView{PasswordView::hash, hash};
    }
    case HashState::broken:
      break;
  }
  return PasswordView{PasswordView::unknown, ""};
}

// "set", "removed", "changed", or "" for the same password.
const char* password_change(const PasswordView& before, const PasswordView& after) {
  if (before.kind == PasswordView::none) return after.kind == PasswordView::none ? "" : "set";
  if (after.kind == PasswordView::none) return "removed";
  if (before.kind == after.kind && before.value == after.value) return "";
  // A clear password that becomes its hash stays the same password.
  if (before.kind == PasswordView::clear && after.kind == PasswordView::hash &&
      hash_matches(after.value, before.value.c_str())) {
    return "";
  }
  return "changed";
}

// The lines of a dry run: the files, the passwords, then the menus.
std::vector<std::string> describe_import(const DataFile& file, bool new_file,
                                         const MenuStore& before, const Passwords& old_passwords,
                                         const HelpLines& old_help, CodePage old_page,
                                         const std::string& help_fault, const MenuStore& after,
                                         DataFile::PendingWrite pending) {
  std::vector<std::string> out;
  if (new_file) out.push_back(file.name() + ": made");
  if (old_page != file.code_page()) {
    out.push_back("code_page: " + std::to_string(number_of(old_page)) + " -> " +
                  std::to_string(number_of(file.code_page())));
  }
  const struct {
    PasswordKind kind;
    const char* key;
    const char* old_clear;
    const char* new_clear;
  } kinds[] = {
      {PasswordKind::program, "program_password", before.program_password, after.program_password},
      {PasswordKind::config, "config_password", before.config_password, after.config_password},
  };
  const Passwords& new_passwords = file.passwords();
  if (!help_fault.empty()) {
    out.push_back(std::string(kHelpFileName) + ": replaced; it could not be used (" + help_fault +
                  ")");
  }
  if (old_passwords.state == HashState::clear && new_passwords.state == HashState::hashed) {
    out.push_back(std::string("passwords: kept as hashes in ") + kHashFileName);
  }
  for (const auto& k : kinds) {
    const char* change = password_change(password_view(old_passwords, k.old_clear, k.kind),
                                         password_view(new_passwords, k.new_clear, k.kind));
    if (change[0] != '\0') out.push_back(std::string(k.key) + ": " + change);
  }
  const std::vector<std::string> menus =
      menu_changes(before, after, &old_help, &file.help(), file.code_page());
  out.insert(out.end(), menus.begin(), menus.end());
  // Bytes behind the fields' ends, say, or the mark of a hashed menu: the
  // file is written although every value reads the same.
  if (out.empty() && pending.data_file)
    out.push_back(file.name() + ": written again, the same menus");
  if (out.empty() && pending.hash_file)
    out.push_back(std::string(kHashFileName) + ": written again");
  if (out.empty() && pending.help_file)
    out.push_back(std::string(kHelpFileName) + ": written again, the same help lines");
  return out;
}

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
  HelpLines help;
  // A menu folder keeps its code page, and the text's characters are read
  // into it. One that holds neither a data file nor a help file has none
  // yet, and one whose help file could not be used is given the text's
  // help lines in place of its own: each takes the text's code page.
  TextOptions text_options = options.text;
  if (file.help_fault().empty() && (loaded.result == LoadResult::loaded || file.has_help_file())) {
    text_options.code_page = file.code_page();
  }
  const ImportResult imported = import_text(text, base, store, &given, text_options, &help);
  result.errors = imported.errors;
  if (!result.errors.empty()) return result;
  const Passwords old_passwords = file.passwords();
  if (!hash_text_passwords(file, given, store, result.failure)) return result;
  file.add_missing_mark();
  const HelpLines old_help = file.help();
  const CodePage old_page = file.code_page();
  const std::string help_fault = file.help_fault();
  // The text gives every help line, so a help file that could not be used
  // is replaced by its lines.
  file.replace_unusable_help();
  file.help() = std::move(help);
  file.settings().code_page = imported.code_page;
  const DataFile::PendingWrite pending = file.pending_write(store);
  result.changed = pending.any();
  if (options.dry_run) {
    if (result.changed) {
      result.changes =
          describe_import(file, loaded.result == LoadResult::missing, base, old_passwords, old_help,
                          old_page, help_fault, store, pending);
    }
    return result;
  }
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
