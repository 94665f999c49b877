// Which menu folder a session runs, and why: the user's own, one that the
// environment names, or the one that the machine's settings give the user
// by their name or groups. The choice is made from values passed in (the
// settings, the account, the variables), so that `m --which` can explain
// it for any user and tests can give it every case; only the data-file
// checks and the group lookup touch the system.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "store/machine_settings.h"
#include "wrapper/environment.h"

namespace vx {

// Who a menu is chosen for.
struct MenuAccount {
  std::string name;  // the account's name; "" when the user has none
  // The groups they are a member of, by name (see member_groups).
  std::vector<std::string> groups;
};

// Where a chosen folder came from.
enum class MenuSource {
  velmarix_home,    // $VELMARIX_HOME
  own_folder,       // the user's own folder
  system_variable,  // $VELMARIX_SYSTEM_MENU
  kiosk_menu,       // kiosk_menu in the settings
  menu_line,        // a menu line of the settings
  built_in,         // /etc/velmarix, when nothing else names one
};

struct MenuChoice {
  std::string folder;
  MenuSource source = MenuSource::built_in;
  // Why, as `m --which` says it: "line 4 of /etc/velmarix.conf: menu
  // group students".
  std::string reason;
};

// Whether the folder came from the system's side (the settings, the
// built-in folder or $VELMARIX_SYSTEM_MENU) rather than the user's.
bool system_source(MenuSource source);

// The first menu line that names the account: its own `menu user`, a
// `menu group` of one of its groups, or `menu default`; nullptr for none.
const MenuLine* first_matching_line(const std::vector<MenuLine>& lines, const MenuAccount& account);

// The menu a user without one of their own gets. Outside a kiosk,
// `system_variable` ($VELMARIX_SYSTEM_MENU, "" when unset) wins, then the
// first matching menu line, then /etc/velmarix. A kiosk reads no variable:
// its kiosk_menu wins, then the menu lines, then /etc/velmarix.
MenuChoice system_menu_choice(const MachineSettings& settings, const MenuAccount& account,
                              const std::string& system_variable, bool kiosk);

// The folder that m runs outside a kiosk: $VELMARIX_HOME when set; else
// the user's own folder when it holds a data file; else `system()` when
// its folder holds one, or may hold one that this user cannot see (m then
// says why it cannot be read rather than start an empty menu of the user's
// own); else the user's own folder, which the menu's first save makes.
// `system` is asked only when the user's own folder does not decide.
MenuChoice session_menu_choice(const Getenv& getenv, const std::function<MenuChoice()>& system);

// The groups of those that `lines` name that the account `user`, whose
// primary group is `primary`, is a member of: the primary group, or one
// whose member list names the user, as getgrouplist reports them. A group
// is matched by its id, so another name for the same group counts too.
std::vector<std::string> member_groups(const std::string& user, gid_t primary,
                                       const std::vector<MenuLine>& lines);

}  // namespace vx
