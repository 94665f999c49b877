// What differs between two stores, in words a person reviewing a change
// reads: which settings changed, which menus and entries were added,
// removed, changed or moved. It tells what an import would do before it
// does it (vxsetup --import --dry-run).
//
// Menus are told apart by their names, and an entry by its name within its
// menu; two records of the same name are paired in order, and what is left
// unpaired at the same place is one record changed (a rename, say). A move
// is a change of order: a record whose neighbours came and went has not
// moved. An entry that leaves one menu and arrives whole in another has
// moved there.
#pragma once

#include <string>
#include <vector>

#include "store/help_file.h"
#include "types/records.h"

namespace vx {

// One line per difference, in the order of the text: the settings, [exit],
// [saver], the menus removed, then each menu of `after` with its entries.
// Values are written as the text writes them; the passwords are left out.
//   settings: title "M A I N   M E N U" -> "Lab"
//   [exit]: command "cls" -> "clear"
//   menu "Games": added as menu 3, with 2 entries
//   menu "Old": removed, with 4 entries
//   menu "Editors": moved from 3 to 1
//   menu "Edit": name "Editors" -> "Edit"
//   entry "Vim" in menu "Editors": command "vim" -> "nvim"
//   entry "Nano" in menu "Editors": added as entry 2
//   entry "Top" in menu "Tools": moved from menu "System"
//   entry "Vim" in menu "Editors": help "" -> "Vi improved"
// The help lines are compared when either side's are given (none given
// stands for none at all). Texts are read, and shown, in the code page.
std::vector<std::string> menu_changes(const MenuStore& before, const MenuStore& after,
                                      const HelpLines* help_before = nullptr,
                                      const HelpLines* help_after = nullptr,
                                      CodePage page = CodePage::cp437);

}  // namespace vx
