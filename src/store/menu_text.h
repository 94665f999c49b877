// The text form of a data file: the same settings, menus and entries as the
// binary records, written as UTF-8 lines that a person can read, edit, keep
// in version control and compare with diff, and read back exactly.
//
//   # comment
//   title = "M A I N   M E N U"
//   text_colour = 0x0700          # the whole colour word: attribute, character
//   saver_seconds = 300
//   military_time = "y"
//   [exit]                        # the Exit to Dos entry
//   name = "Exit to Dos"
//   [saver]                       # the Screen Saver entry
//   [menu]
//   name = "Editors"
//   [entry]                       # belongs to the [menu] above it
//   name = "Vim"
//   command = "vim"
//
// The settings come before the first section. Keys:
//   settings  code_page (437, 737, 850, 852 or 866: what the texts are
//             written from, the menu folder's, see help_file.h; written
//             only when it is not 437); title program_password
//             config_password (texts);
//             program_password_hash config_password_hash (the lines of a
//             hashed menu's velmarix.hash: a hash of a strong method or "");
//             text_colour frame_colour item_colour highlight_colour
//             (0-0xFFFF); saver_seconds (0-32767); military_time
//             reset_highlight (flags)
//   [exit], [saver], [entry]
//             name drive directory command (texts); protected return_to_menu
//             pause arguments (flags)
//   [menu]    name (text); spare (0-255, the record's unused byte, written
//             only when it is not 0)
//   [menu], [entry]
//             help (text, at most 76 characters: the help line of
//             velmarix.ini, see help_file.h; written only when set)
// Texts are in double quotes, where only \" and \\ are escapes. Every other
// character stands for one byte of the field: the character of the code
// page that shows as it, so box drawing, accented letters and the glyphs of
// the control range all keep their bytes. A text that names no code page is
// in code page 437. Read into a menu folder of another code page, each
// character becomes that code page's byte for it, and one that the code
// page lacks is an error of its line. A flag is a text of one character or
// none. Numbers are decimal or 0x hexadecimal. A key not given keeps its
// built-in value ([exit], [saver] and the settings) or is empty (menus and
// entries); a menu's entry count is the number of its [entry] sections.
// A password is given in clear or as its hash, never both. A text gives at
// least one setting or section, unless TextOptions::allow_empty says that
// a text of comments alone, which leaves no menus, is meant.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/help_file.h"
#include "store/password_file.h"
#include "types/records.h"

namespace vx {

// The store as text, its texts read in the code page `page`. A text field
// ends at its first NUL: the bytes behind it are not written. The passwords
// are written only with `with_passwords`; in a hashed menu (`hashes` given)
// as their hashes. The help lines of the menus and entries are written from
// `help` when given.
// Reading the result back in the same code page gives the same record
// stream for every store whose counts are at most 16, whose slots beyond
// the counts are zero and whose text fields are zero behind their NUL; but
// in code pages 850 and 852 the control codes 0x14 and 0x15, which no form
// can type, come back as the same glyphs' codes there (0xF4, 0xF5).
std::string export_text(const MenuStore& store, bool with_passwords,
                        const PasswordHashes* hashes = nullptr, const HelpLines* help = nullptr,
                        CodePage page = CodePage::cp437);

// The passwords a text gives, beyond the store's clear fields: which clear
// password keys it names (an empty one included) and which hashes.
struct TextPasswords {
  bool program_given = false;
  bool config_given = false;
  bool program_hash_given = false;
  bool config_hash_given = false;
  PasswordHashes hashes;
};

// One fault of a text: its line (1 for the first; 0 for the text as a
// whole) and what is wrong there, as "the name is 31 characters; at most 29
// fit".
struct TextError {
  int line = 0;
  std::string message;

  bool operator==(const TextError&) const = default;
};

// What came of reading a text: every fault it has, in the order of its
// lines, the text's own fault (line 0) last.
struct ImportResult {
  std::vector<TextError> errors;
  // The code page of the store read: TextOptions::code_page when given,
  // else the one the text names.
  CodePage code_page = CodePage::cp437;

  bool ok() const { return errors.empty(); }
};

// How a text is read.
struct TextOptions {
  // A text that gives no setting and no section (empty, or nothing but
  // comments and blank lines) is refused, since importing it leaves no
  // menus: what an export that failed leaves in a pipe. Set, it is taken.
  bool allow_empty = false;
  // The code page that the store is to be in: that of the menu folder the
  // text goes to. Nothing: the one the text names.
  std::optional<CodePage> code_page;
};

// The fault of a text that gives nothing, for those who name it.
inline constexpr const char* kEmptyTextError =
    "the text gives no settings and no sections; importing it would leave no menus "
    "(--allow-empty imports it all the same)";

// Reads the text into a new store, checking every line; `out` is assigned
// only when there is no error. The new store starts as the built-in one in
// colour, with the passwords of `base` (the store the text is to replace, or
// the built-in one for a new file), so that a text written without passwords
// leaves them as they are; unused slots and the bytes behind each text's
// NUL are zero. The help lines of its menus and entries go to `help`, beside
// the new store's records, when given.
// Every line is read, also after an error: the lines below a section header
// that is unknown or badly written are read as the section it most likely
// names, or for their form alone, so one mistake gives one error and the
// errors of other lines are all found in the same run.
ImportResult import_text(const std::string& text, const MenuStore& base, MenuStore& out,
                         TextPasswords* passwords = nullptr, const TextOptions& options = {},
                         HelpLines* help = nullptr);

// The text's faults, as import_text finds them, for a text that is only
// checked.
std::vector<TextError> check_text(const std::string& text, const TextOptions& options = {});

// A text as the text form writes it: in double quotes, each byte as the
// character of the code page that shows as it, a double quote and a
// backslash after a backslash.
std::string quote_text(const std::string& bytes, CodePage page = CodePage::cp437);

// Reads a text that quote_text wrote, starting at chars[i], into `bytes` in
// the code page; `i` then stands after the closing quote. Gives "" or what
// is wrong, as "KEY takes a text in double quotes" or "the character
// U+20AC has no code page 437 form".
std::string unquote_text(const std::u32string& chars, std::size_t& i, const std::string& key,
                         std::string& bytes, CodePage page = CodePage::cp437);

// One field as the text writes it: its key and its value ("\"Vim\"", "0x0700").
struct TextField {
  std::string key;
  std::string value;
};

// The fields of the settings (without the passwords), of an entry ([exit],
// [saver] and [entry] alike) and of a menu (its spare byte always), in the
// order of the text, their texts read in the code page.
std::vector<TextField> settings_fields(const MenuStore& store, CodePage page = CodePage::cp437);
std::vector<TextField> entry_fields(const ProgramEntry& entry, CodePage page = CodePage::cp437);
std::vector<TextField> menu_fields(const MenuEntry& menu, CodePage page = CodePage::cp437);

}  // namespace vx
