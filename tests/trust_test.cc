// The trust rule: who may have written a file or folder that the menu, m and
// vxsetup use. Cases that give files to other users need root and skip
// without it.
#include "store/trust.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

#include "menu_fixture.h"

namespace vx {
namespace {

class TrustTest : public test::TempDirTest {
 protected:
  std::string here() const { return dir_.string(); }

  // The verdict on a path, judged as the thing itself or as a folder above.
  static std::string reason(const std::string& path, const TrustedUser& user,
                            TrustPlace place = TrustPlace::itself) {
    const int fd = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path;
    std::string why = distrust_reason(fd, user, place, path);
    ::close(fd);
    return why;
  }

  static bool setfacl(const std::string& arguments) {
    static const bool available = std::system("command -v setfacl >/dev/null") == 0;
    return available && std::system(("setfacl " + arguments).c_str()) == 0;
  }

  // The outcome of opening `path` for `user`, as m says it.
  static std::string walk(const std::string& path, const TrustedUser& user) {
    TrustOutcome outcome;
    const TrustedFolder folder = TrustedFolder::open(path, user, MakeFolders::no, outcome);
    EXPECT_EQ(folder.held(), outcome.ok());
    return outcome.ok() ? std::string() : outcome.because(path);
  }
};

// Mode bits, owner and group: only root and the user may write, the user's
// private group aside; a root-owned sticky folder above is the exception.
TEST_F(TrustTest, ModeOwnerAndGroupDecide) {
  if (::geteuid() != 0) GTEST_SKIP() << "the cases give files to other users, which needs root";
  const TrustedUser user{1000, 1000, true};
  TrustedUser no_private_group{1000, std::nullopt, true};
  TrustedUser from_directory{1000, std::nullopt, false};
  struct Case {
    bool folder;
    mode_t mode;
    uid_t owner;
    gid_t group;
    TrustPlace place;
    const TrustedUser& who;
    std::string why;
  };
  const TrustPlace above = TrustPlace::above;
  const TrustPlace itself = TrustPlace::itself;
  const Case cases[] = {
      {true, 0755, 1000, 50, itself, user, ""},
      {true, 0700, 0, 0, itself, user, ""},
      {true, 0775, 1000, 1000, itself, user, ""},
      {false, 0664, 0, 1000, itself, user, ""},
      {false, 0200, 1000, 50, itself, user, ""},
      {true, 01777, 0, 0, above, user, ""},
      {true, 01775, 0, 50, above, user, ""},
      {true, 0775, 1000, 50, itself, user, "is writable by its group (gid 50, mode 0775)"},
      {true, 0775, 1000, 1000, above, no_private_group,
       "is writable by its group (gid 1000, mode 0775)"},
      {true, 0775, 1000, 1000, itself, from_directory,
       "is writable by its group (gid 1000, mode 0775); run chmod g-w PATH"},
      {false, 0660, 0, 50, itself, user, "is writable by its group (gid 50, mode 0660)"},
      {true, 02775, 0, 50, above, user, "is writable by its group (gid 50, mode 2775)"},
      {true, 0777, 1000, 1000, itself, user, "is writable by every user (mode 0777)"},
      {true, 01777, 0, 0, itself, user, "is writable by every user (mode 1777)"},
      {true, 01777, 1000, 1000, above, user, "is writable by every user (mode 1777)"},
      {true, 0702, 1000, 1000, itself, user, "is writable by every user (mode 0702)"},
      {false, 0666, 0, 0, itself, user, "is writable by every user (mode 0666)"},
      {true, 0755, 1001, 1000, above, user, "belongs to another user (uid 1001)"},
      {false, 0600, 65534, 1000, itself, user, "belongs to another user (uid 65534)"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = here() + "/case" + std::to_string(n++);
    if (c.folder) {
      std::filesystem::create_directory(path);
    } else {
      std::ofstream(path) << "x";
    }
    ASSERT_EQ(::chown(path.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    std::string expected = c.why;
    if (const auto at = expected.find("PATH"); at != std::string::npos) {
      expected.replace(at, 4, path);
    }
    EXPECT_EQ(reason(path, c.who, c.place), expected)
        << std::oct << c.mode << std::dec << " uid " << c.owner << " gid " << c.group;
  }
}

// An ACL that lets anyone else write refuses whatever the mask says, since
// the owner's chmod g+w would widen the mask; a default ACL that grants
// write refuses a folder, since new files inherit it. The user's private
// group may be granted write, as by the mode bits.
TEST_F(TrustTest, AclsThatLetOthersWriteRefuse) {
  std::filesystem::create_directory("menus");
  std::ofstream("menus/velmarix.dat") << "x";
  const TrustedUser me = trusted_user(::geteuid());
  const std::string folder = here() + "/menus";
  const std::string file = folder + "/velmarix.dat";
  // Someone else: nobody, unless the tests run as nobody.
  const std::string other = std::to_string(::geteuid() == 65534 ? 1 : 65534);
  if (!setfacl("-m u:" + other + ":rwx " + folder)) GTEST_SKIP() << "no setfacl, or no ACLs here";
  EXPECT_EQ(reason(folder, me), "grants write to user " + other + " through an ACL");
  ASSERT_TRUE(setfacl("-m m::rx " + folder));
  EXPECT_EQ(reason(folder, me), "grants write to user " + other + " through an ACL") << "masked";
  ASSERT_TRUE(setfacl("-b " + folder));
  EXPECT_EQ(reason(folder, me), "");

  ASSERT_TRUE(setfacl("-m g:4:rw " + file));
  EXPECT_EQ(reason(file, me), "grants write to group 4 through an ACL");
  TrustedUser group_4 = me;
  group_4.private_group = 4;
  ASSERT_TRUE(setfacl("-b " + file));
  ASSERT_TRUE(setfacl("-m g::rw,g:4:rw " + file));
  if (::chown(file.c_str(), static_cast<uid_t>(-1), 4) == 0) {
    EXPECT_EQ(reason(file, group_4), "") << "the user's private group";
  }
  ASSERT_TRUE(setfacl("-b " + file));

  ASSERT_TRUE(setfacl("-d -m u:" + other + ":rwx " + folder));
  EXPECT_EQ(reason(folder, me), "grants write to user " + other + " through its default ACL");
  ASSERT_TRUE(setfacl("-k " + folder));
  ASSERT_TRUE(setfacl("-d -m u:" + other + ":rx " + folder));
  EXPECT_EQ(reason(folder, me), "") << "a default ACL that lets others read only";
}

// The private group is the user's primary group only while no other
// account of the local password file has it as primary group too; an
// account the local file does not hold gets none.
TEST(TrustedUser, APrivateGroupSharedByNoOtherAccount) {
  const passwd* account = ::getpwuid(::geteuid());
  ASSERT_NE(account, nullptr);
  const std::string name = account->pw_name;
  const std::string own = name + ":x:" + std::to_string(account->pw_uid) + ":" +
                          std::to_string(account->pw_gid) + "::/:/bin/sh\n";
  const std::string other = "second:x:4242:" + std::to_string(account->pw_gid) + "::/:/bin/sh\n";
  const std::string file =
      std::filesystem::temp_directory_path() / ("velmarix-passwd-" + std::to_string(::getpid()));
  auto user_with = [&](const std::string& text) {
    std::ofstream(file) << text;
    return trusted_user(::geteuid(), file.c_str());
  };
  const TrustedUser alone = user_with(own);
  EXPECT_TRUE(alone.local);
  const TrustedUser shared = user_with(own + other);
  EXPECT_TRUE(shared.local);
  EXPECT_FALSE(shared.private_group.has_value()) << "another account has it as primary group";
  const TrustedUser unlisted = user_with(other);
  EXPECT_FALSE(unlisted.local);
  EXPECT_FALSE(unlisted.private_group.has_value());
  std::filesystem::remove(file);
}

// Folders are walked from / down, each judged, and a link on the way is
// followed only when it is root's or the user's and its target passes too.
TEST_F(TrustTest, FoldersAboveAndLinkTargetsAreCheckedToo) {
  TrustedUser me = trusted_user(::geteuid());
  me.private_group.reset();
  for (const char* folder : {"up", "up/menus", "real", "open"}) {
    std::filesystem::create_directory(folder);
    ::chmod(folder, 0755);
  }
  std::ofstream("real/menu.dat") << "x";
  ::chmod("open", 0777);
  const std::string menus = here() + "/up/menus";
  EXPECT_EQ(walk(menus, me), "");
  EXPECT_EQ(walk(menus + "/../menus/./", me), "");
  EXPECT_EQ(walk(here() + "/up/missing/deeper", me), here() + "/up/missing does not exist");
  EXPECT_EQ(walk(here() + "/open", me), "it is writable by every user (mode 0777)");
  ASSERT_EQ(::symlink((here() + "/open").c_str(), "up/to-open"), 0);
  EXPECT_EQ(walk(here() + "/up/to-open/x", me),
            here() + "/open is writable by every user (mode 0777)");

  TrustOutcome outcome;
  const TrustedFolder held = TrustedFolder::open(menus, me, MakeFolders::no, outcome);
  ASSERT_TRUE(outcome.ok());
  EXPECT_TRUE(judge_file(held, "velmarix.dat", me).result == TrustOutcome::missing);
  ASSERT_EQ(::symlink("../../real/menu.dat", (menus + "/velmarix.dat").c_str()), 0);
  EXPECT_TRUE(judge_file(held, "velmarix.dat", me).ok());
  TrustedFile file;
  ASSERT_TRUE(resolve_trusted_file(held, "velmarix.dat", me, file).ok());
  EXPECT_TRUE(file.link);
  EXPECT_EQ(file.name, "menu.dat");
  std::filesystem::remove(menus + "/velmarix.dat");
  ASSERT_EQ(::symlink((here() + "/open/menu.dat").c_str(), (menus + "/velmarix.dat").c_str()), 0);
  EXPECT_EQ(judge_file(held, "velmarix.dat", me).because(menus + "/velmarix.dat"),
            here() + "/open is writable by every user (mode 0777)");
  std::filesystem::remove(menus + "/velmarix.dat");
  ASSERT_EQ(::symlink("velmarix.dat", (menus + "/velmarix.dat").c_str()), 0);
  EXPECT_EQ(judge_file(held, "velmarix.dat", me).error, ELOOP);

  ::chmod("up", 0775);
  struct stat up {};
  ASSERT_EQ(::stat("up", &up), 0);
  EXPECT_EQ(walk(menus, me), here() + "/up is writable by its group (gid " +
                                 std::to_string(up.st_gid) + ", mode 0775)");
  TrustedUser with_group = me;
  with_group.private_group = up.st_gid;
  EXPECT_EQ(walk(menus, with_group), "") << "the user's private group may write";
}

// A missing folder is made by the walk itself, private to the user or
// readable by all whatever the umask, in a folder the rule has passed; one
// that someone else made is judged.
TEST_F(TrustTest, MissingFoldersAreMadePrivateOrRefused) {
  const TrustedUser me = trusted_user(::geteuid());
  TrustOutcome outcome;
  for (const auto& [top, make, mode] : {std::tuple{"a", MakeFolders::private_to_user, 0700u},
                                        std::tuple{"s", MakeFolders::readable_by_all, 0755u}}) {
    const mode_t old_mask = ::umask(0777);
    const TrustedFolder made = TrustedFolder::open(here() + "/" + top + "/b", me, make, outcome);
    ::umask(old_mask);
    ASSERT_TRUE(outcome.ok()) << outcome.because("b");
    for (const std::string& folder : {std::string(top), std::string(top) + "/b"}) {
      struct stat info {};
      ASSERT_EQ(::stat(folder.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, mode) << folder;
    }
  }
  std::filesystem::create_directory("c");
  ::chmod("c", 0777);
  TrustedFolder::open(here() + "/c/d", me, MakeFolders::private_to_user, outcome);
  EXPECT_EQ(outcome.because(here() + "/c/d"), here() + "/c is writable by every user (mode 0777)");
  EXPECT_FALSE(std::filesystem::exists("c/d"));
}

// Folders that another user may only search (mode 0711) are walked, and
// their ACLs read, without being opened for reading.
TEST_F(TrustTest, SearchOnlyFoldersAreWalked) {
  if (::geteuid() != 0) GTEST_SKIP() << "the walk runs as another user, which needs root";
  std::filesystem::create_directories("gate/menus");
  ::chmod(here().c_str(), 0711);
  ::chmod("gate", 0711);
  ASSERT_EQ(::chown("gate/menus", 65534, 65534), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    TrustedUser nobody{65534, std::nullopt, false};
    TrustOutcome outcome;
    const TrustedFolder folder =
        TrustedFolder::open(here() + "/gate/menus", nobody, MakeFolders::no, outcome);
    ::_exit(outcome.ok() && folder.held() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace vx
