// Whether m and vxsetup may use a menu folder and its data file: the trust
// rule (store/trust.h) applied to them, for the user, or for a kiosk's menu
// as root's, in the words each program says it in.
#pragma once

#include <sys/types.h>

#include <string>

namespace vx {

// The one-line message that refuses the menu folder or the data file in it
// (both absolute paths) by the trust rule (store/trust.h), for the user
// `uid`; "" when both may be used, or the folder is yet to be made. It
// starts with the name of the program that says it: vxsetup refuses a
// folder in the words that m would.
std::string menu_folder_refusal(const std::string& folder, const std::string& data_file, uid_t uid,
                                const char* program = "m");
// The same for a kiosk's menu, which its user must not be able to change:
// the folder and data file are judged as root's (owned by root, writable by
// nobody else), and a missing one refuses too, since a kiosk never makes a
// menu of its own.
std::string kiosk_menu_refusal(const std::string& folder, const std::string& data_file);

}  // namespace vx
