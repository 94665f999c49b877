// The machine's settings file: its lines, its values, and who may have
// written it.
#include "store/machine_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "menu_fixture.h"

namespace vx {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// The sample text mixes the spellings the parser accepts: an empty line, blanks before a key, no
// blanks around the equals sign, a carriage return at the line's end and a comment that starts
// after a tab. The slash at the end of the kiosk_menu value is dropped, so the stored folder can
// be compared and joined in one form.
TEST(MachineSettingsTest, ReadsEveryKey) {
  const ParsedSettings parsed = parse_machine_settings(
      "# the lab's kiosks\n"
      "\n"
      "kiosk_menu = /srv/kiosk/menu/\n"
      "  idle_logout=10\r\n"
      "session_limit = 90s\n"
      "notice = /etc/velmarix-notice.txt\n"
      "drive_d = /srv/kiosk/d\n"
      "\t# a comment after blanks\n");
  // The message after << is evaluated only when the check fails, so front() is not called on the
  // empty list of a passing run.
  EXPECT_TRUE(parsed.problems.empty()) << parsed.problems.front();
  const MachineSettings& settings = parsed.settings;
  EXPECT_EQ(settings.kiosk_menu, "/srv/kiosk/menu");
  // A bare number counts minutes, so 10 is stored as 600 seconds. The carriage return behind it
  // must not count as part of the value, or the number would be refused.
  EXPECT_EQ(settings.idle_logout, minutes(10));
  EXPECT_EQ(settings.session_limit, seconds(90));
  EXPECT_EQ(settings.notice, "/etc/velmarix-notice.txt");
  // The single letter after drive_ becomes the key of the map, which is why drive_cd is an unknown
  // setting in the next test.
  EXPECT_EQ(settings.drive_roots, (std::map<char, std::string>{{'d', "/srv/kiosk/d"}}));
}

// Every problem names its line, and a line with one leaves its setting as
// it was.
TEST(MachineSettingsTest, NamesTheLineOfEachProblem) {
  const ParsedSettings parsed = parse_machine_settings(
      "kiosk_menu = srv/kiosk\n"
      "idle_logout = ten\n"
      "session_limit = 8d\n"
      "Idle_Logout = 5\n"
      "notice\n"
      "drive_cd = /srv\n"
      "idle_logout = 5\n"
      "idle_logout = 6\n"
      "session_limit = 169h\n"
      "notice = \n");
  const std::vector<std::string> expected = {
      "line 1: kiosk_menu must be the absolute name of a folder (like /srv/kiosk)",
      "line 2: idle_logout must be minutes (like 15), or a number with s, m or h (like 90s), at "
      "most a week",
      "line 3: session_limit must be minutes (like 15), or a number with s, m or h (like 90s), "
      "at most a week",
      "line 4: unknown setting \"Idle_Logout\"",
      "line 5: not a setting; settings are written key = value",
      "line 6: unknown setting \"drive_cd\"",
      "line 7: idle_logout is given again (first on line 2)",
      "line 8: idle_logout is given again (first on line 2)",
      "line 9: session_limit is given again (first on line 3)",
      "line 10: notice must be the absolute name of a file (like /srv/kiosk)",
  };
  // Comparing the whole list also fixes the order of the problems, the order of the lines, and
  // allows one problem for each line at most.
  EXPECT_EQ(parsed.problems, expected);
  EXPECT_EQ(parsed.settings.kiosk_menu, "");
  // A line with a problem sets nothing, and a key given again is not taken
  // for a second try.
  EXPECT_EQ(parsed.settings.idle_logout, seconds(0));
  // Both session_limit lines fail, for different reasons: 8d has a unit that is not known, and
  // 169h is reported as a repeat before its size, one hour over the week, comes into it.
  EXPECT_EQ(parsed.settings.session_limit, seconds(0));
}

// The menu lines keep the file's order, with their lines; blanks inside
// the key do not count.
TEST(MachineSettingsTest, ReadsMenuLinesInOrder) {
  const ParsedSettings parsed = parse_machine_settings(
      "kiosk_menu = /srv/kiosk\n"
      "menu user lab01 = /etc/velmarix/lab01\n"
      "# the classes\n"
      "menu  group\tstudents = /etc/velmarix/students/\n"
      "menu group staff=/srv/staff menu\n"
      "menu user students = /etc/velmarix/named-like-a-group\n"
      "menu user host$ = /srv/machines\n"
      "menu default = /etc/velmarix\n");
  EXPECT_TRUE(parsed.problems.empty()) << parsed.problems.front();
  using Names = MenuLine::Names;
  const struct {
    Names names;
    const char* name;
    const char* folder;
    int line;
    const char* key;
  } expected[] = {
      {Names::user, "lab01", "/etc/velmarix/lab01", 2, "menu user lab01"},
      {Names::group, "students", "/etc/velmarix/students", 4, "menu group students"},
      {Names::group, "staff", "/srv/staff menu", 5, "menu group staff"},
      {Names::user, "students", "/etc/velmarix/named-like-a-group", 6, "menu user students"},
      {Names::user, "host$", "/srv/machines", 7, "menu user host$"},
      {Names::everyone, "", "/etc/velmarix", 8, "menu default"},
  };
  const std::vector<MenuLine>& menus = parsed.settings.menus;
  // The sizes must agree before the loop, which runs to the size of menus and would otherwise read
  // past the end of expected.
  ASSERT_EQ(menus.size(), std::size(expected));
  for (std::size_t i = 0; i < menus.size(); ++i) {
    EXPECT_EQ(menus[i].names, expected[i].names) << i;
    EXPECT_EQ(menus[i].name, expected[i].name) << i;
    EXPECT_EQ(menus[i].folder, expected[i].folder) << i;
    EXPECT_EQ(menus[i].line, expected[i].line) << i;
    EXPECT_EQ(menu_key(menus[i]), expected[i].key) << i;
  }
  // The kiosk_menu line goes to its own field and adds nothing to the list of menus.
  EXPECT_EQ(parsed.settings.kiosk_menu, "/srv/kiosk");
}

// A menu line with a problem gives no menu, and the lines around it keep
// theirs; the other keys are read as before.
TEST(MachineSettingsTest, NamesTheProblemsOfMenuLines) {
  const ParsedSettings parsed = parse_machine_settings(
      "menu group students = /etc/velmarix/students\n"
      "menu = /etc/velmarix\n"
      "menu users ann = /srv/ann\n"
      "menu group = /srv/x\n"
      "menu group a b = /srv/x\n"
      "menu default x = /srv/x\n"
      "menu user -rf = /srv/x\n"
      "menu group st@ff = /srv/x\n"
      "menu user a$b = /srv/x\n"
      "menu user lab01 = lab01\n"
      "menu group  students = /srv/again\n"
      "menu user lab02 = /etc/velmarix/lab02\n"
      "menu default = /etc/velmarix\n"
      "menu default = /srv/other\n"
      "menu user lab03 = /etc/velmarix/lab03\n"
      "Menu default = /srv/x\n"
      "menus = /srv/x\n"
      "idle_logout = 5\n");
  const std::vector<std::string> expected = {
      "line 2: unknown menu line \"menu\"; write menu user NAME, menu group NAME or menu default",
      "line 3: unknown menu line \"menu users ann\"; write menu user NAME, menu group NAME or "
      "menu default",
      "line 4: unknown menu line \"menu group\"; write menu user NAME, menu group NAME or menu "
      "default",
      "line 5: unknown menu line \"menu group a b\"; write menu user NAME, menu group NAME or "
      "menu default",
      "line 6: unknown menu line \"menu default x\"; write menu user NAME, menu group NAME or "
      "menu default",
      "line 7: \"-rf\" cannot be a user name: use letters, digits, '.', '_' and '-', not '-' first",
      "line 8: \"st@ff\" cannot be a group name: use letters, digits, '.', '_' and '-', not '-' "
      "first",
      "line 9: \"a$b\" cannot be a user name: use letters, digits, '.', '_' and '-', not '-' first",
      "line 10: menu user lab01 must be the absolute name of a folder (like /srv/kiosk)",
      "line 11: menu group students is given again (first on line 1)",
      "line 14: menu default is given again (first on line 13)",
      "line 15: menu user lab03 can never match: menu default on line 13 matches every user first",
      "line 16: unknown setting \"Menu default\"",
      "line 17: unknown setting \"menus\"",
  };
  EXPECT_EQ(parsed.problems, expected);
  const std::vector<MenuLine>& menus = parsed.settings.menus;
  ASSERT_EQ(menus.size(), 3u);
  EXPECT_EQ(menus[0].folder, "/etc/velmarix/students");
  EXPECT_EQ(menus[1].folder, "/etc/velmarix/lab02");
  EXPECT_EQ(menus[2].folder, "/etc/velmarix");
  EXPECT_EQ(parsed.settings.idle_logout, minutes(5));
}

// The upper limit is a week and is itself allowed: 10080 minutes are 168 hours and pass, 10081
// fail. Signs, fractions, a blank before the unit and a unit without a number are refused.
TEST(MachineSettingsTest, Durations) {
  const struct {
    const char* text;
    bool ok;
    seconds value;
  } cases[] = {
      {"0", true, seconds(0)},          {"15", true, minutes(15)},  {"45s", true, seconds(45)},
      {"2h", true, hours(2)},           {"168h", true, hours(168)}, {"10080", true, hours(168)},
      {"10081", false, seconds(0)},     {"", false, seconds(0)},    {"m", false, seconds(0)},
      {"-5", false, seconds(0)},        {"5 m", false, seconds(0)}, {"1.5h", false, seconds(0)},
      {"99999999s", false, seconds(0)},
  };
  for (const auto& c : cases) {
    seconds value{0};
    EXPECT_EQ(parse_duration(c.text, value), c.ok) << c.text;
    // The value is compared only for accepted texts, so the zeros in the refused rows are fillers
    // and promise nothing about value after a failure.
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

// These tests need real files, because the loader judges owner and mode as well as the text.
class MachineSettingsFileTest : public test::TempDirTest {};

// A missing file is no settings; a file that anyone but root could have
// written is refused, whatever it holds.
TEST_F(MachineSettingsFileTest, OnlyRootsFileCounts) {
  const std::string path = dir_.string() + "/velmarix.conf";
  // Missing in a folder root alone could change: the test's own folder for
  // root, a folder that does not exist below / for anyone else (whose own
  // folder is refused before the file is looked for).
  const std::string missing =
      ::geteuid() == 0 ? path : "/velmarix-test-" + std::to_string(::getpid()) + "/velmarix.conf";
  EXPECT_FALSE(load_machine_settings(missing).found);
  EXPECT_TRUE(load_machine_settings(missing).problem.empty());

  // The temporary stream is closed at the end of this statement, so the line is on disk before the
  // file is loaded.
  std::ofstream(path) << "idle_logout = 5\n";
  if (::geteuid() == 0) {
    // Root's own file in root's own folder: taken.
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const MachineSettingsLoad load = load_machine_settings(path);
    EXPECT_TRUE(load.found);
    EXPECT_EQ(load.problem, "");
    EXPECT_EQ(load.settings.idle_logout, minutes(5));
    // Writable by every user, then given to another user.
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    EXPECT_EQ(load_machine_settings(path).problem,
              path + " cannot be used: it is writable by every user (mode 0666)");
    // The mode is put back before the owner changes, so that the refusal checked below can only
    // come from the owner and not from the write permission.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  }
  const MachineSettingsLoad load = load_machine_settings(path);
  // A refused file still counts as found, so a caller has to look at problem as well to know
  // whether the settings were taken.
  EXPECT_TRUE(load.found);
  // Root's test: the file is another user's. Anyone else's: their folder is.
  EXPECT_EQ(load.problem.rfind(path + " cannot be used: ", 0), 0u) << load.problem;
  EXPECT_NE(load.problem.find("belongs to another user"), std::string::npos) << load.problem;
  // The file says 5 minutes; zero shows that nothing is read from a refused file.
  EXPECT_EQ(load.settings.idle_logout, seconds(0));
}

TEST_F(MachineSettingsFileTest, ProblemsNameTheFileAndLine) {
  // For anyone else the load would be refused over the folder's owner, and no line would be
  // reported at all.
  if (::geteuid() != 0) GTEST_SKIP() << "the file must be root's, which needs root";
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  const std::string path = dir_.string() + "/velmarix.conf";
  std::ofstream(path) << "idle_logout = 5\nsession = 1\nnotice = x\n";
  const MachineSettingsLoad load = load_machine_settings(path);
  // The problems are joined with line breaks, each with the path in front and no break after the
  // last. The good first line adds nothing.
  EXPECT_EQ(load.problem, path + ": line 2: unknown setting \"session\"\n" + path +
                              ": line 3: notice must be the absolute name of a file (like "
                              "/srv/kiosk)");
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// A user's own file holds preferences only; the machine's holds them too,
// for everyone, and a user's own choice wins key by key.
TEST(UserSettingsTest, PreferencesAndWhoMaySetWhat) {
  // In the user scope idle_logout and menu default are known keys that are refused for where they
  // stand, with a message other than the one for unknown settings.
  const ParsedSettings user =
      parse_settings("keys = extended\nidle_logout = 1\nmenu default = /x\naccessible = maybe\n",
                     SettingsScope::user);
  EXPECT_EQ(user.settings.preferences.keys, KeySet::extended);
  // The bad value "maybe" leaves the preference unset, not set to no, so a merge can still take
  // the machine's choice.
  EXPECT_FALSE(user.settings.preferences.accessible.has_value());
  EXPECT_EQ(user.settings.idle_logout, std::chrono::seconds(0));
  EXPECT_TRUE(user.settings.menus.empty());
  const std::vector<std::string> expected = {
      "line 2: \"idle_logout\" cannot be set here; a user's own file holds keys and accessible "
      "only",
      "line 3: \"menu default\" cannot be set here; a user's own file holds keys and accessible "
      "only",
      "line 4: accessible must be yes or no",
  };
  EXPECT_EQ(user.problems, expected);

  const ParsedSettings machine =
      parse_machine_settings("keys = classic\naccessible = yes\nkeys = fancy\n");
  // The repeated keys line counts as the one problem, and the value of the first line stands.
  EXPECT_EQ(machine.settings.preferences.keys, KeySet::classic);
  EXPECT_EQ(machine.settings.preferences.accessible, true);
  EXPECT_EQ(machine.problems.size(), 1u);

  // This user chooses keys only, so the merge takes extended from the user and accessible from the
  // machine, where it is yes.
  const Preferences mine{KeySet::extended, std::nullopt};
  const Preferences merged = effective_preferences(machine.settings.preferences, mine);
  EXPECT_EQ(merged.keys, KeySet::extended);
  EXPECT_EQ(merged.accessible, true);
}

// The first argument is used only when it is an absolute path, and its trailing slash is not
// doubled; the relative "cfg" gives way to .config under the home folder. A relative home is
// treated like no home at all.
TEST(UserSettingsTest, WhereTheFileIs) {
  EXPECT_EQ(user_settings_path("/cfg/", "/home/ann"), "/cfg/velmarix/velmarix.conf");
  EXPECT_EQ(user_settings_path("cfg", "/home/ann"), "/home/ann/.config/velmarix/velmarix.conf");
  EXPECT_EQ(user_settings_path(nullptr, "/home/ann"), "/home/ann/.config/velmarix/velmarix.conf");
  EXPECT_EQ(user_settings_path("", "/"), "/.config/velmarix/velmarix.conf");
  EXPECT_EQ(user_settings_path(nullptr, nullptr), "");
  EXPECT_EQ(user_settings_path(nullptr, "relative"), "");
}

class UserSettingsFileTest : public test::TempDirTest {};

// The user's own file passes the trust rule as a menu folder does: one that
// every user can write is not taken.
TEST_F(UserSettingsFileTest, OnlyTheUsersOwnFileCounts) {
  const std::string path = dir_.string() + "/velmarix.conf";
  const TrustedUser me = trusted_user(::geteuid());
  EXPECT_FALSE(load_user_settings(path, me).found);
  std::ofstream(path) << "keys = extended\n";
  // The mode is set outright because the one a new file gets depends on the umask of whoever runs
  // the test.
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  UserSettingsLoad load = load_user_settings(path, me);
  EXPECT_EQ(load.problem, "");
  EXPECT_EQ(load.preferences.keys, KeySet::extended);
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  load = load_user_settings(path, me);
  EXPECT_EQ(load.problem, path + " cannot be used: it is writable by every user (mode 0666)");
  // The file still says extended, so the missing value shows that the refusal drops the
  // preferences too.
  EXPECT_FALSE(load.preferences.keys.has_value());
}

}  // namespace
}  // namespace vx
