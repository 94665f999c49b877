// Which menu folder a session runs: the menu lines of the machine's
// settings by user, group and default, the variables that win over them,
// a kiosk's own rule, and the user's own folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "environment_fixture.h"
#include "menu_fixture.h"
#include "wrapper/menu_choice.h"

namespace vx {
namespace {

const char kLab[] =
    "# the lab\n"
    "menu user lab01 = /etc/velmarix/lab01\n"
    "menu group students = /etc/velmarix/students\n"
    "menu group staff = /etc/velmarix/staff\n"
    "menu user ann = /etc/velmarix/ann\n"
    "menu default = /etc/velmarix/everyone\n";
const char kWithoutDefault[] =
    "menu group students = /etc/velmarix/students\n"
    "menu user lab01 = /etc/velmarix/lab01\n";

MachineSettings settings_of(const char* text) {
  const ParsedSettings parsed = parse_machine_settings(text);
  EXPECT_TRUE(parsed.problems.empty()) << parsed.problems.front();
  return parsed.settings;
}

// The folder and reason as m --which shows them.
std::string shown(const MenuChoice& choice) {
  return choice.folder + " (" + choice.reason + ")";
}

TEST(MenuChoice, TheFirstMatchingLineInFileOrderElseTheBuiltInFolder) {
  const MachineSettings lab = settings_of(kLab);
  const MachineSettings without_default = settings_of(kWithoutDefault);
  const MachineSettings none;
  const std::string built_in =
      "/etc/velmarix (the built-in default: no menu line of /etc/velmarix.conf names them)";
  const struct {
    const MachineSettings& settings;
    MenuAccount account;
    std::string expected;
  } cases[] = {
      // A user's own line, though one of their groups has a line below.
      {lab,
       {"lab01", {"students"}},
       "/etc/velmarix/lab01 (line 2 of /etc/velmarix.conf: menu user lab01)"},
      // A group's line above the user's own wins: the file's order decides.
      {lab,
       {"ann", {"students"}},
       "/etc/velmarix/students (line 3 of /etc/velmarix.conf: menu group students)"},
      {lab, {"ann", {}}, "/etc/velmarix/ann (line 5 of /etc/velmarix.conf: menu user ann)"},
      // Of two groups, the one whose line comes first, whatever the order
      // of the groups.
      {lab,
       {"bob", {"staff", "students"}},
       "/etc/velmarix/students (line 3 of /etc/velmarix.conf: menu group students)"},
      {lab,
       {"carol", {"wheel", "staff"}},
       "/etc/velmarix/staff (line 4 of /etc/velmarix.conf: menu group staff)"},
      // A user named like a group is no member of it.
      {lab,
       {"staff", {"users"}},
       "/etc/velmarix/everyone (line 6 of /etc/velmarix.conf: menu default)"},
      // A user without an account matches the default alone.
      {lab, {"", {}}, "/etc/velmarix/everyone (line 6 of /etc/velmarix.conf: menu default)"},
      {without_default, {"dave", {"staff"}}, built_in},
      {without_default,
       {"lab01", {"students"}},
       "/etc/velmarix/students (line 1 of /etc/velmarix.conf: menu group students)"},
      {none, {"ann", {"students"}}, built_in},
  };
  for (const auto& c : cases) {
    // A kiosk without kiosk_menu takes its menu the same way.
    for (const bool kiosk : {false, true}) {
      const MenuChoice choice = system_menu_choice(c.settings, c.account, "", kiosk);
      EXPECT_EQ(shown(choice), c.expected) << c.account.name << (kiosk ? " in a kiosk" : "");
      EXPECT_TRUE(system_source(choice.source)) << c.account.name;
    }
  }
}

// $VELMARIX_SYSTEM_MENU wins over every line outside a kiosk; a kiosk reads
// no variable, and its kiosk_menu wins over every line.
TEST(MenuChoice, TheVariableOutsideAKioskAndKioskMenuInOne) {
  MachineSettings lab = settings_of(kLab);
  const MenuAccount lab01{"lab01", {"students"}};
  EXPECT_EQ(shown(system_menu_choice(lab, lab01, "/srv/test", true)),
            "/etc/velmarix/lab01 (line 2 of /etc/velmarix.conf: menu user lab01)");
  lab.kiosk_menu = "/srv/kiosk";
  EXPECT_EQ(shown(system_menu_choice(lab, lab01, "/srv/test", false)),
            "/srv/test (VELMARIX_SYSTEM_MENU)");
  EXPECT_EQ(shown(system_menu_choice(lab, lab01, "/srv/test", true)),
            "/srv/kiosk (kiosk_menu in /etc/velmarix.conf)");
  EXPECT_EQ(shown(system_menu_choice(lab, lab01, "", true)),
            "/srv/kiosk (kiosk_menu in /etc/velmarix.conf)");
  EXPECT_EQ(system_menu_choice(lab, lab01, "/srv/test", false).source, MenuSource::system_variable);
  EXPECT_EQ(system_menu_choice(lab, lab01, "", true).source, MenuSource::kiosk_menu);
  EXPECT_EQ(
      system_menu_choice(settings_of(kWithoutDefault), {"ann", {"students"}}, "/srv/test", true)
          .folder,
      "/etc/velmarix/students");
}

using test::fake_environment;

class SessionMenuChoiceTest : public test::TempDirTest {};

// A user with neither $VELMARIX_HOME nor a data file of their own gets the
// system's menu, but only when it holds a data file, or one that cannot be
// looked at; the settings are not even read when the user's own decides.
TEST_F(SessionMenuChoiceTest, TheSystemMenuServesUsersWithoutTheirOwn) {
  const std::string here = dir_.string();
  std::filesystem::create_directories(here + "/system");
  std::filesystem::create_directories(here + "/home");
  const std::string own = here + "/home/.local/share/velmarix";
  int asked = 0;
  const auto system = [&here, &asked] {
    ++asked;
    return MenuChoice{here + "/system", MenuSource::menu_line, "line 4 of the settings"};
  };
  const Getenv plain = fake_environment({{"HOME", here + "/home"}});
  const auto choice = [&plain, &system] { return session_menu_choice(plain, system); };
  // No data file in the system folder: the user's own (to be made).
  EXPECT_EQ(choice().folder, own);
  EXPECT_EQ(choice().source, MenuSource::own_folder);
  EXPECT_EQ(choice().reason, "their own menu folder, as the system menu " + here +
                                 "/system holds no velmarix.dat [line 4 of the settings]");
  write_bytes(here + "/system/velmarix.dat", {0});
  EXPECT_EQ(choice().folder, here + "/system");
  EXPECT_EQ(choice().reason, "line 4 of the settings");
  // A folder of their own without a data file does not hide the system menu.
  std::filesystem::create_directories(own);
  EXPECT_EQ(choice().folder, here + "/system");
  asked = 0;
  write_bytes(own + "/velmarix.dat", {0});
  EXPECT_EQ(choice().folder, own);
  EXPECT_EQ(choice().reason, "their own menu folder");
  const MenuChoice home = session_menu_choice(
      fake_environment({{"HOME", here + "/home"}, {"VELMARIX_HOME", here + "/x"}}), system);
  EXPECT_EQ(home.folder, here + "/x");
  EXPECT_EQ(home.source, MenuSource::velmarix_home);
  EXPECT_EQ(asked, 0);
  std::filesystem::remove(own + "/velmarix.dat");
  // A system folder that is not a folder: m must say it cannot read it.
  std::filesystem::remove_all(here + "/system");
  write_bytes(here + "/system", {0});
  EXPECT_EQ(choice().folder, here + "/system");
}

// The group lookup itself: the primary group counts, by its id, and a group
// that does not exist matches nobody.
TEST(MemberGroups, ThePrimaryGroupCountsAndMissingGroupsMatchNobody) {
  const ParsedSettings parsed = parse_machine_settings(
      "menu group vx-no-such-group = /srv/a\n"
      "menu user root = /srv/b\n"
      "menu group root = /srv/c\n");
  // On Linux, gid 0 is named root; root's primary group.
  EXPECT_EQ(member_groups("root", 0, parsed.settings.menus), std::vector<std::string>{"root"});
  EXPECT_EQ(member_groups("", 0, parsed.settings.menus), std::vector<std::string>{});
}

}  // namespace
}  // namespace vx
