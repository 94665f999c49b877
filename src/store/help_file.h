// Help lines: one line of help for a menu or a program entry, shown while it
// is highlighted. The data file's records have no room for them, so they
// live in "velmarix.ini" beside it, a small text file of sections and keys
// that later settings of the menu folder can join; the data file's bytes
// never change because of it.
//
//   # velmarix.ini: what velmarix.dat has no room for; see velmarix.dat(5).
//   code_page = 850
//
//   [menu "Editors"]
//   help = "Programs that change text files"
//
//   [entry "Editors" "Vim"]
//   help = "Vi improved: i to type, Esc then :wq to save and leave"
//
// A section names its item by the names of its menu and entry. Where a menu
// holds two entries of one name (or the menus two menus of one name), a
// number after the name says which of them: [entry "Editors" "Vim" 2] is the
// second entry named Vim, [menu "Games" 2] the second menu named Games, and
// [entry "Games" 2 "Chess"] an entry of that second menu. Texts are quoted
// as in the text form (menu_text.h). A section for an item that the data
// file does not hold is read and dropped; the file is written again only
// when a help line, or the name or place of an item with one, changed.
//
// The lines before the first section hold the settings of the menu folder
// (FolderSettings). code_page says which code page the names, the title and
// the help lines are in: the data file holds their bytes, and this says
// what the bytes stand for. It is written only when it is not 437, so a
// folder without help lines and with the built-in code page never gets a
// file. Its names in sections, and its help lines, are read and written in
// that code page.
//
// In memory the help lines stand slot by slot beside the records, so that
// inserting, deleting and moving records moves them along in the same way.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "store/replace_file.h"
#include "store/trust.h"
#include "types/cell.h"
#include "types/codepage.h"
#include "types/records.h"

namespace vx {

constexpr const char* kHelpFileName = "velmarix.ini";

// The longest help line, in characters of its code page: the status area's
// row, inside the frame, less a blank.
constexpr std::size_t kLongestHelp = 76;

// "velmarix.ini" in the folder of the data file at `data_file_path`.
std::string help_file_path(const std::string& data_file_path);

// The settings of a menu folder that its data file has no room for.
struct FolderSettings {
  // What the bytes of the names, the title and the help lines stand for.
  CodePage code_page = CodePage::cp437;

  bool operator==(const FolderSettings&) const = default;
};

// The help lines of a store, slot by slot: menus[m] for menu m, entries[m][k]
// for entry k of menu m; "" for none. Bytes of the folder's code page, no NUL.
struct HelpLines {
  std::array<std::string, kMaxMenus> menus{};
  std::array<std::array<std::string, kMaxItems>, kMaxMenus> entries{};

  bool empty() const;
  bool operator==(const HelpLines&) const = default;
};

// The file's text for the settings and the help lines of `store`: the
// settings that are not built-in, then each menu and entry that has a help
// line, in the store's order. A store without help lines in a folder of
// built-in settings gives the header comment alone.
std::string help_file_text(const MenuStore& store, const HelpLines& help,
                           const FolderSettings& settings = {});

// Reads the file's text: its settings into `settings`, and its help lines
// beside the records of `store` that they name. Gives "" or, for a text
// that is not of this form, why, as the rest of a sentence after the
// file's name: "line 3: help is 80 characters; at most 76 fit"; neither
// output is touched then.
std::string parse_help_file(const std::string& text, const MenuStore& store, HelpLines& help,
                            FolderSettings& settings);

// What reading the file of a held folder found.
struct HelpRead {
  bool exists = false;
  Bytes bytes;  // what it holds, when it could be read
  // Why it cannot be used, as the rest of a sentence after its name ("is
  // writable by every user (mode 0666)", "cannot be read: ..."); "" when it
  // can (or is missing).
  std::string fault;
};

// Reads the file in `folder`, judged for `user` by the trust rule; a link or
// anything but a regular file is a fault, and so is a file larger than any
// that help lines could make.
HelpRead read_help_file(const TrustedFolder& folder, const TrustedUser& user);

// Replaces the file of a held folder whole, mode 0644 like the hash file:
// every user who runs the menu reads it.
WriteOutcome write_help_file(const TrustedFolder& folder, const std::string& text);

}  // namespace vx
