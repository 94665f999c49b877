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
//   settings  title program_password config_password (texts);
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
// Texts are in double quotes, where only \" and \\ are escapes. Every other
// character stands for one byte of the field: the code page 437 character
// that shows as it, so box drawing, accented letters and the glyphs of the
// control range all keep their bytes. A flag is a text of one character or
// none. Numbers are decimal or 0x hexadecimal. A key not given keeps its
// built-in value ([exit], [saver] and the settings) or is empty (menus and
// entries); a menu's entry count is the number of its [entry] sections.
#pragma once

#include <string>
#include <vector>

#include "store/password_file.h"
#include "types/records.h"

namespace vx {

// The store as text. A text field ends at its first NUL: the bytes behind it
// are not written. The passwords are written only with `with_passwords`; in
// a hashed menu (`hashes` given) as their hashes.
// Reading the result back gives the same record stream for every store whose
// counts are at most 16, whose slots beyond the counts are zero and whose
// text fields are zero behind their NUL.
std::string export_text(const MenuStore& store, bool with_passwords,
                        const PasswordHashes* hashes = nullptr);

// The passwords a text gives, beyond the store's clear fields: which clear
// password keys it names (an empty one included) and which hashes.
struct TextPasswords {
  bool program_given = false;
  bool config_given = false;
  bool program_hash_given = false;
  bool config_hash_given = false;
  PasswordHashes hashes;
};

// What came of reading a text. Each error names the text's line:
// "line 12: the name is 31 characters; at most 29 fit". Errors of a data
// file or a text source name the file instead.
struct ImportResult {
  std::vector<std::string> errors;

  bool ok() const { return errors.empty(); }
};

// Reads the text into a new store, checking every line; `out` is assigned
// only when there is no error. The new store starts as the built-in one in
// colour, with the passwords of `base` (the store the text is to replace, or
// the built-in one for a new file), so that a text written without passwords
// leaves them as they are; unused slots and the bytes behind each text's
// NUL are zero.
ImportResult import_text(const std::string& text, const MenuStore& base, MenuStore& out,
                         TextPasswords* passwords = nullptr);

}  // namespace vx
