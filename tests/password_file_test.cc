// The hash file of a shared menu: its form, the checks before it is
// trusted, the password checks on it, and how a save writes it beside the
// data file.
#include "store/password_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "menu_fixture.h"
#include "store/codec.h"
#include "store/data_file.h"

namespace vx {
namespace {

class HashFileTest : public test::TempDirTest {
 protected:
  static void write_text(const std::string& path, const std::string& text) {
    write_bytes(path, Bytes(text.begin(), text.end()));
  }
  static std::string read_text(const std::string& path) {
    const Bytes bytes = read_bytes(path);
    return std::string(bytes.begin(), bytes.end());
  }
};

TEST(HashFileForm, TwoLinesEachEnded) {
  for (const char* text : {"", "\n", "\n\n\n", "$y$a$b\n$y$c$d"}) {
    PasswordHashes hashes;
    EXPECT_EQ(parse_hash_file(text, hashes), "is not a hash file") << text;
  }
  PasswordHashes hashes;
  ASSERT_EQ(parse_hash_file(hash_file_text({"$y$p$q", ""}), hashes), "");
  EXPECT_EQ(hashes.program, "$y$p$q");
  EXPECT_EQ(hashes.config, "");
}

// Each line is empty or the hash of one of libcrypt's strong methods (the
// samples are what libcrypt makes); the old methods that are guessed at once
// are refused by name, any other as not strong, and the reason names the
// line.
TEST(HashFileForm, LinesOfStrongMethodsOnly) {
  const std::string weak =
      " hash, which is too weak; set both passwords anew with vxsetup --import";
  const std::string not_strong = "is not a hash of a strong method";
  const struct {
    std::string line;
    std::string fault;
  } cases[] = {
      {"", ""},
      {"$y$j9T$X24ArrEFoiPbZV.CF7aso/$U3p23XBpfdoqtODAPEXziCciK7hKvLeqO3XCtZs2bT4", ""},
      {"$gy$j9T$TK2qQQiM30ASDcab04BiR.$erYnjOtifWPoPbHPHTC/tE3JASr4.xNscVdQTiQToiA", ""},
      {"$2b$05$4R3moURdJzBX/nNybNCTaeANfj8diV4utbtiXR5oQAiaU02NAp8w.", ""},
      {"$2a$05$rk8edi6GrOGk6oFV3fceS.22ASjRNhaCu75P/G4hP4Q5Lra2BDgsi", ""},
      {"$2y$05$t6QqUQLDFOtxVKPDZ8UemOsEVS7IHid.zTCeg9nT3iRL6Fc1Y5FVO", ""},
      {"$6$rounds=10000$d/mtInjF5uG4qtG1$eChjm6uI3Xm74WhgO8AkRrqUshTTMLJlSEAwKWYnX74AuPi5qbXI6HE6"
       "8u9Jk1HusmlS54D9zdscjdJ/DBDnP1",
       ""},
      {"$7$CU..../....FU3iasEaN448kDLgONjot/$veg5M6iaWxCJbU6h7L5iex8vw/g4d58S/Wtkm4TGbw7", ""},
      {"$1$EV7NsKuu$pvqaEg4P/zmzlcc4tMkV5.", "is an MD5" + weak},
      {"$3$$8cc19b6a8cfeac299c2871c86b38de28", "is an NT" + weak},
      {"$md5$mB9HarSJ$$PUada7C4asOt/Zlba7WkP1", "is a Sun MD5" + weak},
      {"$md5,rounds=75458$mB9HarSJ$$PUada7C4asOt/Zlba7WkP1", "is a Sun MD5" + weak},
      {"3r6fTvFqoajRo", "is a DES" + weak},
      {"_J9..C2BaaGkHHYM3hcc", "is a DES" + weak},
      {"$5$o2S3JE4t.SWsw2QM$rfG0yLBrXCNgOdmVYSQRV7cByRe7HVoZMoAY3yy3671", not_strong},
      {"$sha1$215513$oBL0YBRwFt0Xhi0s.iKX$pOxSFrbLaFoiUBSeWVCEdPEpvVID", not_strong},
      {"secret", not_strong},                       // a password in clear
      {"secret-passwo", not_strong},                // 13 characters, but not of DES's alphabet
      {"$y$a b$c", not_strong},                     // a blank inside
      {"$y$a$b\r", not_strong},                     // a carriage return
      {"$y$" + std::string(382, 'a'), not_strong},  // longer than any hash
  };
  for (const auto& c : cases) {
    PasswordHashes hashes;
    EXPECT_EQ(parse_hash_file(c.line + "\n\n", hashes), c.fault.empty() ? "" : "line 1 " + c.fault)
        << c.line;
    EXPECT_EQ(parse_hash_file("\n" + c.line + "\n", hashes),
              c.fault.empty() ? "" : "line 2 " + c.fault)
        << c.line;
  }
}

TEST(PasswordHash, YescryptHashesMatchOnlyTheirPassword) {
  const std::string hash = hash_password("abc");
  ASSERT_EQ(hash.rfind("$y$", 0), 0u) << hash;
  EXPECT_NE(hash_password("abc"), hash);  // a fresh salt every time
  EXPECT_TRUE(hash_matches(hash, "abc"));
  for (const char* wrong : {"", "ab", "abcd", "ABC", "abc "}) {
    EXPECT_FALSE(hash_matches(hash, wrong)) << wrong;
  }
  EXPECT_FALSE(hash_matches("", ""));
  EXPECT_FALSE(hash_matches("*0", "*0"));
}

// The gates ask the store's fields in a classic menu, the hashes in a hashed
// one (whatever the fields hold), and nothing opens in a broken one.
TEST(PasswordChecks, ClearHashedAndBrokenMenus) {
  MenuStore store = default_store(kColourDefaults);
  set_text(store.config_password, "clear");
  Passwords clear;
  Passwords hashed;
  hashed.state = HashState::hashed;
  hashed.hashes.config = hash_password("hashed");
  Passwords broken;
  broken.state = HashState::broken;

  EXPECT_TRUE(password_set(store, clear, PasswordKind::config));
  EXPECT_FALSE(password_set(store, clear, PasswordKind::program));
  EXPECT_TRUE(password_matches(store, clear, PasswordKind::config, "clear"));
  EXPECT_FALSE(password_matches(store, clear, PasswordKind::config, "hashed"));

  EXPECT_TRUE(password_set(store, hashed, PasswordKind::config));
  EXPECT_FALSE(password_set(store, hashed, PasswordKind::program));
  EXPECT_TRUE(password_matches(store, hashed, PasswordKind::config, "hashed"));
  EXPECT_FALSE(password_matches(store, hashed, PasswordKind::config, "clear"));

  for (PasswordKind kind : {PasswordKind::program, PasswordKind::config}) {
    EXPECT_TRUE(password_set(store, broken, kind));
    EXPECT_FALSE(password_matches(store, broken, kind, ""));
    EXPECT_FALSE(password_matches(store, broken, kind, "clear"));
  }
}

// The hash file is judged by the rule of every file the menu uses: a file
// that anyone but root and the user could write, by its mode, its group or
// an ACL, could have been emptied, and would open every gate.
TEST_F(HashFileTest, OnlyAPlainFileThatNobodyElseCanWriteIsTrusted) {
  const TrustedUser me = trusted_user(::geteuid());
  auto read_here = [](const TrustedUser& user) {
    TrustOutcome outcome;
    const TrustedFolder here = TrustedFolder::open(".", user, MakeFolders::no, outcome);
    EXPECT_TRUE(outcome.ok()) << outcome.because(".");
    return read_passwords(here, user);
  };
  EXPECT_EQ(read_here(me).state, HashState::clear);

  write_text(kHashFileName, "$y$a$b\n\n");
  ::chmod(kHashFileName, 0644);
  Passwords passwords = read_here(me);
  EXPECT_EQ(passwords.state, HashState::hashed);
  EXPECT_EQ(passwords.hashes.program, "$y$a$b");

  const bool acls = std::system("command -v setfacl >/dev/null") == 0;
  struct stat folder {};
  ASSERT_EQ(::stat(".", &folder), 0);
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string reason;
  } cases[] = {
      {"writable by all", [] { ::chmod(kHashFileName, 0646); },
       "is writable by every user (mode 0646)"},
      {"writable by a group not the user's own",
       [] {
         ASSERT_EQ(::chown(kHashFileName, static_cast<uid_t>(-1), 4), 0);
         ::chmod(kHashFileName, 0664);
       },
       "is writable by its group (gid 4, mode 0664)"},
      {"a link",
       [] {
         std::filesystem::rename(kHashFileName, "real");
         std::filesystem::create_symlink("real", kHashFileName);
       },
       "is a symbolic link"},
      {"a folder",
       [] {
         std::filesystem::remove(kHashFileName);
         std::filesystem::create_directory(kHashFileName);
       },
       "is not a regular file"},
      {"another form", [] { write_text(kHashFileName, "secret\n"); }, "is not a hash file"},
      {"a weak method", [] { write_text(kHashFileName, "\n$1$EV7NsKuu$pvqaEg4P/zmzlcc4tM\n"); },
       "line 2 is an MD5 hash, which is too weak; set both passwords anew with vxsetup --import"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(kHashFileName);
    std::filesystem::remove_all("real");
    write_text(kHashFileName, "$y$a$b\n\n");
    ::chmod(kHashFileName, 0644);
    if (::geteuid() != 0 && std::string(c.name).find("group") != std::string::npos) continue;
    c.make();
    passwords = read_here(me);
    EXPECT_EQ(passwords.state, HashState::broken) << c.name;
    EXPECT_EQ(passwords.reason, c.reason) << c.name;
  }
  // Write granted to another user through an ACL, with or without the
  // mask letting it through today.
  if (acls) {
    // Someone else: nobody, unless the tests run as nobody.
    const std::string other = std::to_string(::geteuid() == 65534 ? 1 : 65534);
    for (const char* mask : {"rw", "r"}) {
      std::filesystem::remove_all(kHashFileName);
      write_text(kHashFileName, "$y$a$b\n\n");
      const std::string command = "setfacl -m u:" + other + ":rw,m::" + mask + " " + kHashFileName;
      ASSERT_EQ(std::system(command.c_str()), 0);
      passwords = read_here(me);
      EXPECT_EQ(passwords.state, HashState::broken) << "mask " << mask;
      EXPECT_EQ(passwords.reason, "grants write to user " + other + " through an ACL")
          << "mask " << mask;
    }
  }
  // Someone else's file: only root's and the user's own are trusted. The
  // folder must pass for both users, which only root can arrange.
  if (me.uid != 0) return;
  std::filesystem::remove_all(kHashFileName);
  write_text(kHashFileName, "\n\n");
  TrustedUser owner = me;
  owner.uid = 1;
  ASSERT_EQ(::chown(kHashFileName, owner.uid, owner.uid), 0);
  EXPECT_EQ(read_here(owner).state, HashState::hashed);
  TrustedUser stranger = owner;
  stranger.uid = owner.uid + 1;
  EXPECT_EQ(read_here(stranger).reason,
            "belongs to another user (uid " + std::to_string(owner.uid) + ")");
}

// New hashes go to the hash file, readable by every user of the menu, and
// the data file keeps empty password fields; a broken hash file stops every
// save, so nothing is written that its passwords could not guard.
TEST_F(HashFileTest, ASaveWritesNewHashesBesideTheDataFile) {
  MenuStore store = default_store(kColourDefaults);
  write_bytes(kDataFileName, expand_newlines(encode_store(store)));
  write_text(kHashFileName, "\n\n");
  DataFile file(kDataFileName);
  ASSERT_EQ(file.load(store).result, LoadResult::loaded);
  ASSERT_EQ(file.passwords().state, HashState::hashed);
  EXPECT_EQ(file.save(store).result, SaveResult::unchanged);

  file.passwords().hashes.config = hash_password("new");
  const Bytes data_before = read_bytes(kDataFileName);
  EXPECT_EQ(file.save(store).result, SaveResult::written);
  EXPECT_EQ(read_text(kHashFileName), "\n" + file.passwords().hashes.config + "\n");
  EXPECT_EQ(read_bytes(kDataFileName), data_before);
  struct stat info {};
  ASSERT_EQ(::stat(kHashFileName, &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
  EXPECT_EQ(file.save(store).result, SaveResult::unchanged);

  ::chmod(kHashFileName, 0666);
  ASSERT_EQ(file.load(store).result, LoadResult::loaded);
  EXPECT_EQ(file.change_refusal(), ChangeRefusal::passwords_unreadable);
  test::add_menu(store, "A");
  EXPECT_EQ(file.save(store).result, SaveResult::cannot_create);
  EXPECT_EQ(read_bytes(kDataFileName), data_before);
}

// Whether a change could be saved is told before it is made, by the checks
// the save itself makes; a menu folder that does not exist yet is made by
// the first save, and not before.
TEST_F(HashFileTest, ChangeRefusalFollowsTheSavesOwnChecks) {
  MenuStore store = default_store(kColourDefaults);
  DataFile fresh("sub/menus/velmarix.dat");
  EXPECT_EQ(fresh.load(store).result, LoadResult::missing);
  EXPECT_EQ(fresh.change_refusal(), ChangeRefusal::none);
  EXPECT_FALSE(exists("sub"));
  test::add_menu(store, "A");
  EXPECT_EQ(fresh.save(store).result, SaveResult::written);
  struct stat info {};
  ASSERT_EQ(::stat("sub/menus", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);

  write_bytes(kDataFileName, expand_newlines(encode_store(store)));
  DataFile file(kDataFileName);
  ASSERT_EQ(file.load(store).result, LoadResult::loaded);
  EXPECT_EQ(file.change_refusal(), ChangeRefusal::none);
  ::chmod(kDataFileName, 0444);  // read-only for root too
  EXPECT_EQ(file.change_refusal(), ChangeRefusal::read_only);
  ::chmod(kDataFileName, 0644);
  write_text(kHashFileName, "\n\n");
  ::chmod(kHashFileName, 0444);
  ASSERT_EQ(file.load(store).result, LoadResult::loaded);
  EXPECT_EQ(file.change_refusal(), ChangeRefusal::read_only);
  if (::geteuid() != 0) {
    ::chmod(".", 0555);
    EXPECT_EQ(file.change_refusal(), ChangeRefusal::folder_not_writable);
    ::chmod(".", 0755);
  }

  std::filesystem::create_symlink("nowhere", "dangling.dat");
  DataFile dangling("dangling.dat");
  EXPECT_EQ(dangling.load(store).result, LoadResult::unreadable);
  EXPECT_EQ(dangling.change_refusal(), ChangeRefusal::unreadable);
  EXPECT_EQ(dangling.save(store).result, SaveResult::cannot_create);
  EXPECT_FALSE(exists("nowhere"));
}

// A hashed menu says so in its data file, so that losing the hash file shuts
// every gate instead of leaving the empty password fields to open them. A
// menu hashed before the mark gets it from the set-up program, or from the
// next save that changes something, never from a run that changes nothing.
TEST_F(HashFileTest, AHashedMenuIsMarkedSoALostHashFileOpensNothing) {
  MenuStore store = default_store(kColourDefaults);
  write_bytes(kDataFileName, expand_newlines(encode_store(store)));
  write_text(kHashFileName, hash_password("prog") + "\n\n");
  DataFile file(kDataFileName);
  ASSERT_EQ(file.load(store).result, LoadResult::loaded);
  EXPECT_TRUE(file.lacks_hashed_mark());
  EXPECT_EQ(file.save(store).result, SaveResult::unchanged) << "nothing changed";
  file.add_missing_mark();
  EXPECT_EQ(file.save(store).result, SaveResult::written);
  MenuStore raw{};
  decode_store(raw, collapse_newlines(read_bytes(kDataFileName)));
  EXPECT_STREQ(raw.program_password, kHashedMark);
  EXPECT_STREQ(raw.config_password, kHashedMark);

  MenuStore loaded = default_store(kColourDefaults);
  ASSERT_EQ(file.load(loaded).result, LoadResult::loaded);
  EXPECT_FALSE(file.lacks_hashed_mark());
  EXPECT_STREQ(loaded.program_password, "") << "the mark is no password";
  EXPECT_TRUE(password_matches(loaded, file.passwords(), PasswordKind::program, "prog"));
  EXPECT_FALSE(password_set(loaded, file.passwords(), PasswordKind::config));

  std::filesystem::remove(kHashFileName);
  ASSERT_EQ(file.load(loaded).result, LoadResult::loaded);
  EXPECT_EQ(file.passwords().state, HashState::broken);
  EXPECT_EQ(file.passwords().reason, "is missing; no password opens");
  for (PasswordKind kind : {PasswordKind::program, PasswordKind::config}) {
    EXPECT_TRUE(password_set(loaded, file.passwords(), kind));
    EXPECT_FALSE(password_matches(loaded, file.passwords(), kind, ""));
  }
  EXPECT_EQ(file.change_refusal(), ChangeRefusal::passwords_unreadable);
}

}  // namespace
}  // namespace vx
