// What m decides before and after the menu runs: that the session folder is
// private and goes away, which menu folders and data files it refuses, and,
// in a kiosk, which script is the way out.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "menu_fixture.h"
#include "protocol/launch_protocol.h"
#include "store/store.h"
#include "wrapper/kiosk.h"
#include "wrapper/session.h"

namespace vx {
namespace {

class SessionFolderTest : public test::TempDirTest {
 protected:
  std::string here() const { return dir_.string(); }
};

TEST_F(SessionFolderTest, APrivateFolderBelowTheFirstBaseThatTakesOneGoneWithAllItHolds) {
  std::filesystem::create_directory("base");
  std::string made;
  {
    SessionFolder session;
    ASSERT_TRUE(session.create({here() + "/missing", here() + "/base/"}));
    made = session.path();
    EXPECT_EQ(made.rfind(here() + "/base/m-", 0), 0u) << made;
    struct stat info;
    ASSERT_EQ(::stat(made.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    std::filesystem::create_directory(made + "/left");
    std::ofstream(made + "/left/over") << "x";
    std::ofstream(made + "/batch.bat") << "x";
    SessionFolder other;
    ASSERT_TRUE(other.create({here() + "/base"}));
    EXPECT_NE(other.path(), made);
  }
  EXPECT_FALSE(std::filesystem::exists(made));
  EXPECT_TRUE(std::filesystem::is_empty("base"));
  SessionFolder none;
  EXPECT_FALSE(none.create({here() + "/missing"}));
}

TEST(UnsafeBecause, WritableByEveryoneOrAnotherUsersIsRefused) {
  const uid_t user = 1000;
  struct Case {
    mode_t mode;
    uid_t owner;
    std::string why;
  };
  const Case cases[] = {
      {S_IFDIR | 0755, user, ""},
      {S_IFDIR | 0700, 0, ""},
      {S_IFDIR | 0775, user, ""},
      {S_IFREG | 0644, 0, ""},
      {S_IFREG | 0200, user, ""},
      {S_IFDIR | 0777, user, "is writable by every user (mode 0777)"},
      {S_IFDIR | 01777, 0, "is writable by every user (mode 1777)"},
      {S_IFDIR | 0702, user, "is writable by every user (mode 0702)"},
      {S_IFREG | 0666, 0, "is writable by every user (mode 0666)"},
      {S_IFDIR | 0755, 1001, "belongs to another user (uid 1001)"},
      {S_IFREG | 0600, 65534, "belongs to another user (uid 65534)"},
  };
  for (const Case& c : cases) {
    struct stat info {};
    info.st_mode = c.mode;
    info.st_uid = c.owner;
    EXPECT_EQ(unsafe_because(info, user), c.why) << std::oct << c.mode << " uid " << c.owner;
  }
}

TEST_F(SessionFolderTest, TheFolderIsCheckedThenTheDataFileWhenThereIsOne) {
  const uid_t me = ::getuid();
  const std::string menus = here() + "/menus";
  const std::string data = menus + "/velmarix.dat";
  std::filesystem::create_directory(menus);
  ::chmod(menus.c_str(), 0755);
  EXPECT_EQ(menu_folder_refusal(menus, data, me), "");
  std::ofstream(data) << "x";
  ::chmod(data.c_str(), 0644);
  EXPECT_EQ(menu_folder_refusal(menus, data, me), "");
  ::chmod(data.c_str(), 0646);
  EXPECT_EQ(menu_folder_refusal(menus, data, me),
            "m: refusing the data file " + data + ": it is writable by every user (mode 0646).");
  ::chmod(menus.c_str(), 01777);
  EXPECT_EQ(menu_folder_refusal(menus, data, me),
            "m: refusing the menu folder " + menus + ": it is writable by every user (mode 1777).");
}

TEST(KioskName, TheNameM_kioskAsCommandOrLoginShell) {
  struct Case {
    std::string argv0;
    bool kiosk;
  };
  const Case cases[] = {
      {"m-kiosk", true},     {"-m-kiosk", true},  {"/usr/local/bin/m-kiosk", true},
      {"./m-kiosk", true},   {"m", false},        {"-m", false},
      {"/usr/bin/m", false}, {"m-kiosk2", false}, {"/opt/m-kiosk/m", false},
      {"--m-kiosk", false},  {"", false},         {"xm-kiosk", false},
  };
  for (const Case& c : cases) EXPECT_EQ(kiosk_name(c.argv0), c.kiosk) << c.argv0;
}

std::vector<std::string> lines_of(const ProgramEntry& entry, const std::string& arguments) {
  Bytes bytes = launch_script_bytes(entry, arguments, MenuLocation{'c', "run\\m-1"}, false, 2, 3);
  return split_script(std::string(bytes.begin(), bytes.end()));
}

ProgramEntry entry_of(const char* name, const char* command, const char* arguments = "n") {
  ProgramEntry entry{};
  set_text(entry.name, name);
  set_text(entry.drive, "c");
  set_text(entry.execute, command);
  set_text(entry.return_to_menu, "n");
  set_text(entry.arguments, arguments);
  return entry;
}

TEST(ExitScript, KnownByTheExitEntrysLoadingAndCommandLines) {
  const ProgramEntry built_in = default_store(kColourDefaults).exit_entry;
  const ProgramEntry logout = entry_of("Leave", "logout-now");
  const ProgramEntry asking = entry_of("Leave", "bye", "y");
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    const ProgramEntry& exit_entry;
    bool is_exit;
  };
  const Case cases[] = {
      {"the built-in Exit to Dos", lines_of(built_in, ""), built_in, true},
      {"an Exit to Dos set up otherwise", lines_of(logout, ""), logout, true},
      {"the built-in one, after the set-up changed", lines_of(built_in, ""), logout, false},
      {"another entry", lines_of(entry_of("Editor", "vi"), ""), built_in, false},
      {"the same name, another command", lines_of(entry_of("Exit to Dos", "sh"), ""), built_in,
       false},
      {"the same command, another name", lines_of(entry_of("Clear", "cls"), ""), built_in, false},
      {"an exit entry that takes arguments, with some", lines_of(asking, "'now'"), asking, true},
      {"arguments where the entry takes none", lines_of(entry_of("Leave", "logout-now", "y"), "x"),
       logout, false},
      {"a script cut short",
       {"@echo off", "cls", "echo Loading Exit to Dos . . ."},
       built_in,
       false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_exit_script(c.lines, c.exit_entry), c.is_exit) << c.name;
}

}  // namespace
}  // namespace vx
