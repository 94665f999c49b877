// What m decides before and after the menu runs: that the session folder is
// private and goes away, which menu folders and data files it refuses, and,
// in a kiosk, which script is the way out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "menu_fixture.h"
#include "protocol/gate_report.h"
#include "protocol/launch_protocol.h"
#include "protocol/session_limits.h"
#include "store/codec.h"
#include "wrapper/kiosk.h"
#include "wrapper/menu_folder_trust.h"
#include "wrapper/session.h"

namespace vx {
namespace {

class SessionFolderTest : public test::TempDirTest {
 protected:
  std::string here() const { return dir_.string(); }
};

// Everything below `folder`, the folder itself included, by name, kind,
// mode and text, links not followed: equal listings mean nothing changed.
std::string listing(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  std::string text =
      std::to_string(fs::symlink_status(folder, error).type() == fs::file_type::directory);
  struct stat info {};
  // Appended piece by piece: GCC 12 at -O3 reports a false overlap
  // (-Wrestrict) for " " + std::string.
  if (::lstat(folder.c_str(), &info) == 0) {
    text += ' ';
    text += std::to_string(info.st_mode & 07777);
  }
  text += "\n";
  std::vector<std::string> lines;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const fs::path& path = it->path();
    std::string line = path.lexically_relative(folder).string();
    ::lstat(path.c_str(), &info);
    line += ' ';
    line += std::to_string(info.st_mode);
    if (S_ISREG(info.st_mode)) {
      std::ifstream in(path);
      line += ' ';
      line.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else if (S_ISLNK(info.st_mode)) {
      line += " -> ";
      line += fs::read_symlink(path).string();
    }
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Makes in `folder` the entries named in `entries`: "NAME" a file of mode
// 0600 holding its name, "NAME/" a folder, "NAME=MODE" a file of that octal
// mode, "NAME@TARGET" a link.
void make_entries(const std::string& folder, const std::vector<std::string>& entries) {
  for (const std::string& entry : entries) {
    const std::size_t at = entry.find('@');
    const std::size_t equals = entry.find('=');
    const std::string name = entry.substr(0, std::min(at, equals));
    const std::string full = folder + "/" + name;
    if (at != std::string::npos) {
      ASSERT_EQ(::symlink(entry.substr(at + 1).c_str(), full.c_str()), 0) << full;
    } else if (name.back() == '/') {
      std::filesystem::create_directory(full);
    } else {
      std::ofstream(full) << name;
      const auto mode = static_cast<mode_t>(
          equals == std::string::npos ? 0600 : std::stoul(entry.substr(equals + 1), nullptr, 8));
      ASSERT_EQ(::chmod(full.c_str(), mode), 0) << full;
    }
  }
}

// Makes the folder `path` with `mode` and `entries` in it.
void make_folder(const std::string& path, mode_t mode, const std::vector<std::string>& entries) {
  std::filesystem::create_directory(path);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
  make_entries(path, entries);
}

// Whether another open file can take the flock on `path` now.
bool lock_free(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

// A mount that goes with the object, on a folder below the test's own.
class TestMount {
 public:
  // mount(2) with these arguments; `error` is its errno, 0 when it worked.
  TestMount(const std::string& source, const std::string& target, const char* type,
            unsigned long flags, const char* options)
      : target_(target) {
    error_ = ::mount(source.c_str(), target.c_str(), type, flags, options) == 0 ? 0 : errno;
  }
  TestMount(const TestMount&) = delete;
  TestMount& operator=(const TestMount&) = delete;
  ~TestMount() {
    if (error_ == 0) ::umount2(target_.c_str(), MNT_DETACH);
  }
  int error() const { return error_; }

 private:
  std::string target_;
  int error_ = 0;
};

TEST_F(SessionFolderTest, APrivateFolderBelowTheFirstBaseThatTakesOneGoneWithMsFiles) {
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
    const std::string mark = made + "/" + kSessionMarkName;
    ASSERT_EQ(::lstat(mark.c_str(), &info), 0) << "no mark";
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_uid, me);
    EXPECT_FALSE(lock_free(mark)) << "the mark is not locked";
    EXPECT_FALSE(lock_free(made)) << "the folder is not locked";
    std::ofstream(made + "/" + kLaunchScriptName) << "x";
    std::ofstream(made + "/" + kLaunchScriptName + ".Ab3xZ9") << "x";
    std::ofstream(made + "/" + kGateReportName) << "1\nprogram 1\n";
    std::ofstream(made + "/" + kGateReportName + ".Qw7pL2") << "x";
    std::ofstream(made + "/" + kIdleReportName) << "42\n";
    std::ofstream(made + "/" + kIdleReportName + ".Zk4tR8") << "x";
    SessionFolder other;
    ASSERT_TRUE(other.create({here() + "/base"}, me));
    EXPECT_NE(other.path(), made);
  }
  EXPECT_FALSE(std::filesystem::exists(made));
  EXPECT_TRUE(std::filesystem::is_empty("base"));
  SessionFolder none;
  EXPECT_FALSE(none.create({here() + "/missing"}, me));
}

// What a program run from the menu wrote in the session folder is the
// user's: the folder stays with all it holds, m's files too.
TEST_F(SessionFolderTest, AFolderHoldingAnythingElseIsLeftWhole) {
  std::filesystem::create_directory("base");
  ::chmod("base", 0700);
  const std::vector<std::vector<std::string>> others = {
      {"notes.txt"},
      {"left/", "left/over"},
      {"up@.."},
      {std::string(kLaunchScriptName) + "~"},
      {std::string(kGateReportName) + ".long-name"},
  };
  for (const std::vector<std::string>& entries : others) {
    std::string made, before;
    {
      SessionFolder session;
      ASSERT_TRUE(session.create({here() + "/base"}, ::getuid()));
      made = session.path();
      std::ofstream(made + "/" + kLaunchScriptName) << "x";
      make_entries(made, entries);
      before = listing(made);
    }
    EXPECT_EQ(listing(made), before) << entries.back();
    std::filesystem::remove_all(made);
  }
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
  ASSERT_TRUE(session.remove("batch.bat"));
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
// that hold m's mark, whose locks can be taken, and that hold nothing but
// the files m makes there. Anything else named like a session folder may be
// the user's (m-photos, m-backup) and stays as it is.
TEST_F(SessionFolderTest, OnlyStaleFoldersOfMsOwnMakingAreRemoved) {
  const uid_t me = ::getuid();
  std::filesystem::create_directory("base");
  ::chmod("base", 0700);
  const std::vector<std::string> bases = {here() + "/base"};
  const std::string mark = kSessionMarkName;
  const std::string script = kLaunchScriptName;
  SessionFolder running;
  ASSERT_TRUE(running.create(bases, me));
  std::filesystem::create_directory("elsewhere");
  std::ofstream("elsewhere/mine") << "x";
  ::chmod("elsewhere/mine", 0600);
  struct Case {
    const char* name;
    mode_t mode;
    std::vector<std::string> entries;
    bool removed;
  };
  const Case cases[] = {
      {"m-Stale1", 0700, {mark, script, script + ".Ab3xZ9"}, true},
      {"m-Stale2", 0700, {mark}, true},
      {"m-photos", 0700, {mark, script, "holiday.jpg"}, false},
      {"m-backup", 0700, {"thesis.tex"}, false},
      {"m-empty1", 0700, {}, false},
      {"m-NoMark", 0700, {script}, false},
      {"m-Open12", 0755, {mark, script}, false},
      {"m-Group1", 0770, {mark}, false},
      {"m-Mark64", 0700, {mark + "=644", script}, false},
      {"m-MarkLn", 0700, {mark + "@" + here() + "/elsewhere/mine"}, false},
      {"m-MarkDr", 0700, {mark + "/"}, false},
      {"m-ScrLnk", 0700, {mark, script + "@" + here() + "/elsewhere/mine"}, false},
      {"m-Inner1", 0700, {mark, "inner/"}, false},
      {"m-Tilde1", 0700, {mark, script + "~"}, false},
      {"m-Temp12", 0700, {mark, script + ".Ab3x"}, false},
      {".m-Make1", 0700, {mark}, false},
      {"m-longer1", 0700, {mark}, false},
  };
  std::vector<std::string> before;
  for (const Case& c : cases) {
    make_folder("base/" + std::string(c.name), c.mode, c.entries);
    before.push_back(listing("base/" + std::string(c.name)));
  }
  make_folder("base/m-Held12", 0700, {mark, script});
  const int held = ::open(("base/m-Held12/" + mark).c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  make_folder("elsewhere/m-Link12", 0700, {mark});
  ASSERT_EQ(::symlink((here() + "/elsewhere/m-Link12").c_str(), "base/m-Link12"), 0);

  EXPECT_EQ(remove_stale_sessions(bases, me), 2);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string path = "base/" + std::string(cases[i].name);
    if (cases[i].removed) {
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path))) << path;
    } else {
      EXPECT_EQ(listing(path), before[i]) << path;
    }
  }
  EXPECT_TRUE(std::filesystem::exists(running.path() + "/" + mark)) << "a running session's";
  EXPECT_TRUE(std::filesystem::exists("base/m-Held12/" + mark)) << "a locked session's";
  EXPECT_TRUE(std::filesystem::exists("elsewhere/m-Link12/" + mark)) << "a link was followed";
  EXPECT_TRUE(std::filesystem::exists("elsewhere/mine"));
  ::close(held);
  EXPECT_EQ(remove_stale_sessions(bases, me), 1);
  EXPECT_FALSE(std::filesystem::exists("base/m-Held12"));
  EXPECT_TRUE(std::filesystem::exists(running.path() + "/" + mark));
}

// A folder that is a mount point, or holds one, is never entered: what is
// mounted there may be anything of the user's, even m's files of another
// session. Mounting needs root, or a namespace of one's own.
TEST_F(SessionFolderTest, NoMountPointIsCrossed) {
  const uid_t me = ::getuid();
  std::filesystem::create_directory("base");
  ::chmod("base", 0700);
  const std::vector<std::string> bases = {here() + "/base"};
  const std::string mark = kSessionMarkName;
  const std::string script = kLaunchScriptName;
  for (const char* folder : {"base/m-Tmpfs1", "base/m-Bound1", "elsewhere"}) {
    make_folder(folder, 0700, {});
  }
  make_folder("base/m-Inner1", 0700, {mark, "inner/"});
  make_folder("elsewhere/session", 0700, {mark, script});
  make_folder("elsewhere/photos", 0700, {"holiday.jpg"});

  const TestMount tmpfs("tmpfs", "base/m-Tmpfs1", "tmpfs", 0, "mode=0700");
  if (tmpfs.error() == EPERM || tmpfs.error() == EACCES) {
    GTEST_SKIP() << "mounting is not permitted here: " << std::strerror(tmpfs.error());
  }
  ASSERT_EQ(tmpfs.error(), 0) << std::strerror(tmpfs.error());
  make_folder("base/m-Tmpfs1", 0700, {mark, script});
  // Folders of the base's own file system, which the device number alone
  // would not tell apart.
  const TestMount bound("elsewhere/session", "base/m-Bound1", nullptr, MS_BIND, nullptr);
  ASSERT_EQ(bound.error(), 0) << std::strerror(bound.error());
  const TestMount inner("elsewhere/photos", "base/m-Inner1/inner", nullptr, MS_BIND, nullptr);
  ASSERT_EQ(inner.error(), 0) << std::strerror(inner.error());
  std::vector<std::string> before;
  for (const char* folder : {"base/m-Tmpfs1", "base/m-Bound1", "base/m-Inner1"}) {
    before.push_back(listing(folder));
  }

  EXPECT_EQ(remove_stale_sessions(bases, me), 0);
  EXPECT_EQ(listing("base/m-Tmpfs1"), before[0]) << "a folder that is a tmpfs";
  EXPECT_EQ(listing("base/m-Bound1"), before[1]) << "a folder bound onto it";
  EXPECT_EQ(listing("base/m-Inner1"), before[2]) << "a folder bound inside";
  EXPECT_TRUE(std::filesystem::exists("elsewhere/photos/holiday.jpg"));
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
  // vxsetup refuses in the same words, under its own name.
  EXPECT_EQ(
      menu_folder_refusal(menus, data, me, "vxsetup"),
      "vxsetup: refusing the menu folder " + menus + ": it is writable by every user (mode 1777).");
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
