// What m decides before and after the menu runs: that the session folder is
// private and goes away, which menu folders and data files it refuses, and,
// in a kiosk, which script is the way out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "menu_fixture.h"
#include "protocol/launch_protocol.h"
#include "store/codec.h"
#include "wrapper/kiosk.h"
#include "wrapper/session.h"

namespace vx {
namespace {

class SessionFolderTest : public test::TempDirTest {
 protected:
  std::string here() const { return dir_.string(); }
};

TEST_F(SessionFolderTest, APrivateFolderBelowTheFirstBaseThatTakesOneGoneWithAllItHolds) {
  const uid_t me = ::getuid();
  std::filesystem::create_directory("base");
  ::chmod("base", 0700);
  std::string made;
  {
    SessionFolder session;
    ASSERT_TRUE(session.create({here() + "/missing", here() + "/base/"}, me));
    made = session.path();
    EXPECT_EQ(made.rfind(here() + "/base/m-", 0), 0u) << made;
    EXPECT_EQ(made.size(), here().size() + std::string("/base/m-XXXXXX").size()) << made;
    struct stat info;
    ASSERT_EQ(::stat(made.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    std::filesystem::create_directory(made + "/left");
    std::ofstream(made + "/left/over") << "x";
    std::ofstream(made + "/batch.bat") << "x";
    ASSERT_EQ(::symlink(here().c_str(), (made + "/left/up").c_str()), 0);
    SessionFolder other;
    ASSERT_TRUE(other.create({here() + "/base"}, me));
    EXPECT_NE(other.path(), made);
  }
  EXPECT_FALSE(std::filesystem::exists(made));
  EXPECT_TRUE(std::filesystem::is_empty("base"));
  EXPECT_TRUE(std::filesystem::exists("base/../base")) << "a link inside was followed";
  SessionFolder none;
  EXPECT_FALSE(none.create({here() + "/missing"}, me));
}

// Someone who could rename the session folder and put one of their own in
// its place under the same name gains nothing: the menu starts, the script
// is read and the folder removed through the descriptor of the folder that
// was made, and a script that is a link is never read.
TEST_F(SessionFolderTest, AFolderPutInItsPlaceIsNeverUsed) {
  const uid_t me = ::getuid();
  std::filesystem::create_directory("base");
  ::chmod("base", 0700);
  std::optional<SessionFolder> held(std::in_place);
  SessionFolder& session = *held;
  ASSERT_TRUE(session.create({here() + "/base"}, me));
  const std::string made = session.path();
  const std::string aside = here() + "/base/aside";
  ASSERT_EQ(::rename(made.c_str(), aside.c_str()), 0);
  std::filesystem::create_directory(made);
  std::ofstream(made + "/batch.bat") << "planted";

  std::string bytes;
  EXPECT_FALSE(session.read("batch.bat", bytes));
  ASSERT_TRUE(session.enter());
  EXPECT_EQ(std::filesystem::current_path(), aside);
  std::ofstream("batch.bat") << "the menu's";
  EXPECT_TRUE(session.read("batch.bat", bytes));
  EXPECT_EQ(bytes, "the menu's");
  EXPECT_TRUE(session.remove("batch.bat"));
  EXPECT_TRUE(session.remove("batch.bat")) << "a script that is gone counts as removed";

  ASSERT_EQ(::symlink((made + "/batch.bat").c_str(), "batch.bat"), 0);
  EXPECT_FALSE(session.read("batch.bat", bytes));
  std::filesystem::current_path(dir_);

  held.reset();
  EXPECT_FALSE(std::filesystem::exists(aside));
  EXPECT_TRUE(std::filesystem::exists(made + "/batch.bat")) << "the other folder was touched";
}

// A base that someone else could write to without the sticky bit, or that
// belongs to someone else, takes no session folder.
TEST(TrustedBase, TheUsersOwnOrARootOwnedStickyFolder) {
  const uid_t user = 1000;
  const struct {
    mode_t mode;
    uid_t owner;
    bool trusted;
  } cases[] = {
      {S_IFDIR | 0700, user, true},  {S_IFDIR | 0755, user, true},   {S_IFDIR | 01777, 0, true},
      {S_IFDIR | 01777, user, true}, {S_IFDIR | 0775, user, false},  {S_IFDIR | 0777, 0, false},
      {S_IFDIR | 0755, 0, false},    {S_IFDIR | 01777, 1001, false}, {S_IFREG | 0700, user, false},
  };
  for (const auto& c : cases) {
    struct stat info {};
    info.st_mode = c.mode;
    info.st_uid = c.owner;
    EXPECT_EQ(trusted_base(info, user), c.trusted) << std::oct << c.mode << " uid " << c.owner;
  }
}

TEST_F(SessionFolderTest, AnUntrustedBaseIsPassedOver) {
  std::filesystem::create_directory("open");
  ::chmod("open", 0777);
  std::filesystem::create_directory("own");
  ::chmod("own", 0700);
  SessionFolder session;
  ASSERT_TRUE(session.create({here() + "/open", here() + "/own"}, ::getuid()));
  EXPECT_EQ(session.path().rfind(here() + "/own/m-", 0), 0u) << session.path();
  EXPECT_TRUE(std::filesystem::is_empty("open"));
}

// The folders that a killed m left behind go when the next m starts: those
// whose lock can be taken. A running session's, another name's and a link
// stay.
TEST_F(SessionFolderTest, StaleSessionFoldersAreRemoved) {
  const uid_t me = ::getuid();
  std::filesystem::create_directory("base");
  ::chmod("base", 0700);
  const std::vector<std::string> bases = {here() + "/base"};
  SessionFolder running;
  ASSERT_TRUE(running.create(bases, me));
  std::filesystem::create_directories("base/m-Stale1/inner");
  std::ofstream("base/m-Stale1/batch.bat") << "x";
  std::ofstream("base/m-Stale1/inner/file") << "x";
  std::filesystem::create_directory("base/m-Held12");
  const int held = ::open("base/m-Held12", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  std::filesystem::create_directory("base/m-longer1");
  std::filesystem::create_directory("elsewhere");
  ASSERT_EQ(::symlink((here() + "/elsewhere").c_str(), "base/m-Link12"), 0);

  EXPECT_EQ(remove_stale_sessions(bases, me), 1);
  EXPECT_FALSE(std::filesystem::exists("base/m-Stale1"));
  EXPECT_TRUE(std::filesystem::exists(running.path()));
  EXPECT_TRUE(std::filesystem::exists("base/m-Held12"));
  EXPECT_TRUE(std::filesystem::exists("base/m-longer1"));
  EXPECT_TRUE(std::filesystem::exists("elsewhere"));
  ::close(held);
  EXPECT_EQ(remove_stale_sessions(bases, me), 1);
  EXPECT_FALSE(std::filesystem::exists("base/m-Held12"));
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
