// The text form of a menu folder's files: a data file exported as text, a
// text imported into a data file, and the text read from a file or standard
// input. The format itself is menu_text's.
#pragma once

#include <string>

#include "store/menu_text.h"

namespace vx {

// The data file at `path` as text, for printing or saving, with the help
// lines of the help file beside it.
struct ExportResult {
  std::string text;
  std::string error;  // "" when the file was read
  // A help file that cannot be used, whose help lines the text lacks:
  // "PATH is writable by every user (mode 0666); the text has no help
  // lines". "" when there is none.
  std::string warning;

  bool ok() const { return error.empty(); }
};
ExportResult export_data_file(const std::string& path, bool with_passwords);

// How a text is imported.
struct ImportOptions {
  TextOptions text;
  // Nothing is written: the result says what would change.
  bool dry_run = false;
};

// What came of an import.
struct FileImportResult {
  std::vector<TextError> errors;  // the text's; nothing is written when there are any
  // Why the folder's files could not be read or written: "cannot write
  // PATH: REASON", "refusing PATH: REASON"; "" when they could.
  std::string failure;
  // Whether the data file, the hash file or the help file was written
  // (with dry_run: would be). When the text gives what they hold, nothing
  // is written at all.
  bool changed = false;
  // With dry_run, when something would change: what, a line each (see
  // menu_diff.h; the passwords and the files as such too).
  std::vector<std::string> changes;

  bool ok() const { return errors.empty() && failure.empty(); }
};

// Reads the text and writes it to the data file at `path`, taking the
// passwords from the file there when the text has none. A menu that is
// hashed, or becomes so by hashes in the text, keeps its passwords in its
// hash file: a clear password in the text is hashed, unless the hash there
// is of that very password (which is kept, so the same text writes the
// same file), an empty one removes the password, and the data file's
// fields stay empty. The help lines become the text's: the help file is
// written when they differ from those it holds (and made only for a text
// that gives some, or a code page other than 437); one that could not be
// used is replaced. The text's characters are read into the menu folder's
// code page, and one that it lacks is an error of its line; a folder with
// no data file and no help file yet, or whose help file could not be used,
// takes the text's code page. The new file replaces the old one whole
// (an existing file keeps its mode, a new one gets 0600, in a folder made private to the user when
// missing); on any error, in the text or in reading or writing the file, the file is left as it
// was.
FileImportResult import_data_file(const std::string& text, const std::string& path,
                                  const ImportOptions& options = {});

// Reads a whole text from a file, or from standard input when `name` is "-".
// False with `error` set ("cannot read NAME: REASON") when it cannot.
bool read_text_source(const std::string& name, std::string& text, std::string& error);

}  // namespace vx
