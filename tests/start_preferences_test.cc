// The preferences read at start: the user's own velmarix.conf, found through
// XDG_CONFIG_HOME, turns the extended keys on; a file with a problem is not
// used at all and is told of in the status area.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "program_fixture.h"
#include "shell/startup.h"

namespace vx {
namespace {

class StartPreferences : public test::ProgramTest {
 protected:
  std::string config_home() const { return dir_.string() + "/config"; }
  void write_conf(const std::string& text) {
    std::filesystem::create_directories(config_home() + "/velmarix");
    std::ofstream(config_home() + "/velmarix/velmarix.conf") << text;
  }
  vx::StartPreferences read() const {
    return read_preferences(config_home().c_str(), "/nonexistent-home", dir_.string() + "/none");
  }
};

TEST_F(StartPreferences, TheUsersFileTurnsTheExtendedKeysOn) {
  vx::StartPreferences start = read();
  EXPECT_FALSE(start.preferences.keys.has_value());
  EXPECT_EQ(start.message, "");

  write_conf("# mine\nkeys = extended\naccessible = yes\n");
  start = read();
  EXPECT_EQ(start.preferences.keys, KeySet::extended);
  EXPECT_EQ(start.preferences.accessible, true);
  EXPECT_EQ(start.message, "");

  // Found through HOME when XDG_CONFIG_HOME is not set.
  const std::string home = dir_.string() + "/home";
  std::filesystem::create_directories(home + "/.config");
  std::filesystem::rename(config_home() + "/velmarix", home + "/.config/velmarix");
  EXPECT_EQ(read_preferences(nullptr, home.c_str(), "").preferences.keys, KeySet::extended);
}

TEST_F(StartPreferences, AFileWithAProblemIsNotUsedAndIsTold) {
  const std::string path = config_home() + "/velmarix/velmarix.conf";
  write_conf("keys = extended\nkeys = classic\n");
  vx::StartPreferences start = read();
  EXPECT_FALSE(start.preferences.keys.has_value());
  EXPECT_EQ(start.message,
            path + ": line 2: keys is given again (first on line 1); the file is not used.");

  write_conf("keys = extended\ncolour = red\nidle_logout = 5\n");
  start = read();
  EXPECT_FALSE(start.preferences.keys.has_value());
  EXPECT_EQ(start.message,
            path +
                ": line 2: \"colour\" cannot be set here; a user's own file holds keys and "
                "accessible only (and 1 more); the file is not used.");

  write_conf("keys = extended\n");
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  start = read();
  EXPECT_FALSE(start.preferences.keys.has_value());
  EXPECT_EQ(
      start.message,
      path + " cannot be used: it is writable by every user (mode 0666); the file is not used.");
}

// The message stands in the status area until a key, then the menu runs
// with the classic keys.
TEST_F(StartPreferences, TheMessageIsShownOnceAtStart) {
  Invocation invocation = *parse_invocation({"\xFE"});
  invocation.preferences_message =
      "/c/velmarix/velmarix.conf: line 1: wrong; the file is not used.";
  bool shown = false;
  backend.push_action([this, &invocation, &shown] {
    shown = row(21).find(invocation.preferences_message) != std::string::npos;
  });
  keys({'x', '/'});
  try {
    run_menu(console, invocation);
  } catch (const HeadlessBackend::ScriptEnded&) {
  }
  EXPECT_TRUE(shown);
  EXPECT_EQ(backend.bells(), 1);  // the / of the classic keys
  EXPECT_NE(row(24).find("HOME END ESC ENTER"), std::string::npos);
}

}  // namespace
}  // namespace vx
