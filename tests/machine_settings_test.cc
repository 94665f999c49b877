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
  EXPECT_TRUE(parsed.problems.empty()) << parsed.problems.front();
  const MachineSettings& settings = parsed.settings;
  EXPECT_EQ(settings.kiosk_menu, "/srv/kiosk/menu");
  EXPECT_EQ(settings.idle_logout, minutes(10));
  EXPECT_EQ(settings.session_limit, seconds(90));
  EXPECT_EQ(settings.notice, "/etc/velmarix-notice.txt");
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
  EXPECT_EQ(parsed.problems, expected);
  EXPECT_EQ(parsed.settings.kiosk_menu, "");
  // A line with a problem sets nothing, and a key given again is not taken
  // for a second try.
  EXPECT_EQ(parsed.settings.idle_logout, seconds(0));
  EXPECT_EQ(parsed.settings.session_limit, seconds(0));
}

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
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

class MachineSettingsFileTest : public test::TempDirTest {};

// A missing file is no settings; a file that anyone but root could have
// written is refused, whatever it holds.
TEST_F(MachineSettingsFileTest, OnlyRootsFileCounts) {
  const std::string path = dir_.string() + "/velmarix.conf";
  EXPECT_FALSE(load_machine_settings(path).found);
  EXPECT_TRUE(load_machine_settings(path).problem.empty());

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
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  }
  const MachineSettingsLoad load = load_machine_settings(path);
  EXPECT_TRUE(load.found);
  // Root's test: the file is another user's. Anyone else's: their folder is.
  EXPECT_EQ(load.problem.rfind(path + " cannot be used: ", 0), 0u) << load.problem;
  EXPECT_NE(load.problem.find("belongs to another user"), std::string::npos) << load.problem;
  EXPECT_EQ(load.settings.idle_logout, seconds(0));
}

TEST_F(MachineSettingsFileTest, ProblemsNameTheFileAndLine) {
  if (::geteuid() != 0) GTEST_SKIP() << "the file must be root's, which needs root";
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  const std::string path = dir_.string() + "/velmarix.conf";
  std::ofstream(path) << "idle_logout = 5\nsession = 1\nnotice = x\n";
  const MachineSettingsLoad load = load_machine_settings(path);
  EXPECT_EQ(load.problem, path + ": line 2: unknown setting \"session\"\n" + path +
                              ": line 3: notice must be the absolute name of a file (like "
                              "/srv/kiosk)");
}

}  // namespace
}  // namespace vx
