// The file rules that POSIX and Windows share, each reached through its own
// system calls: the bounded save lock, the folders and leftovers of a save,
// what cannot be replaced, the launch script written while the last one is
// still open, and where the menu runs. Only std::filesystem and the
// program's own functions touch files here, so the same tests run on both.
#include "store/file_system.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "launch/current_location.h"
#include "menu_fixture.h"
#include "shell/saving.h"
#include "store/codec.h"
#include "store/data_file.h"
#include "store/menu_text_file.h"
#include "store/replace_file.h"

namespace vx {
namespace {

using test::add_menu;

class FileSystemTest : public test::TempDirTest {
 protected:
  static MenuStore fresh() { return default_store(kColourDefaults); }
  static Bytes file_of(const MenuStore& store) { return expand_newlines(encode_store(store)); }
};

// Another session's save holds the lock: this one tries again while its
// clock goes on, gives up after the limit without writing, and saves once
// the lock is free.
TEST_F(FileSystemTest, AHeldSaveLockIsWaitedForBoundedly) {
  MenuStore store = fresh();
  DataFile file(kDataFileName);
  file.load(store);
  add_menu(store, "First");
  ASSERT_EQ(file.save(store).result, SaveResult::written);

  auto other = std::make_unique<LockFile>();
  ASSERT_EQ(other->open(kSaveLockName, kDataFileName), 0);
  int error = 0;
  ASSERT_EQ(other->try_lock(error), LockAttempt::held);
  add_menu(store, "Second");
  test::expect_busy_save(file, store);

  other.reset();
  EXPECT_EQ(file.save(store).result, SaveResult::written);
  EXPECT_EQ(read_bytes(kDataFileName), file_of(store));
}

// The first save into a folder that is not there yet makes it; a later save
// clears the temporaries that a killed one left, and nothing else.
TEST_F(FileSystemTest, ASaveMakesMissingFoldersAndClearsStaleTemporaries) {
  const std::string path = "menus/ann/velmarix.dat";
  MenuStore store = fresh();
  add_menu(store, "One");
  ASSERT_TRUE(save_store(store, path).ok());
  EXPECT_EQ(read_bytes(path), file_of(store));

  write_bytes("menus/ann/velmarix.dat.Ab12Cd", {'o', 'l', 'd'});
  write_bytes("menus/ann/velmarix.dat.keep", {'k'});  // not a temporary's name
  write_bytes("menus/ann/other.dat.Ab12Cd", {'k'});
  add_menu(store, "Two");
  ASSERT_TRUE(save_store(store, path).ok());
  EXPECT_EQ(read_bytes(path), file_of(store));
  EXPECT_FALSE(exists("menus/ann/velmarix.dat.Ab12Cd"));
  EXPECT_TRUE(exists("menus/ann/velmarix.dat.keep"));
  EXPECT_TRUE(exists("menus/ann/other.dat.Ab12Cd"));
}

// A read-only file and a folder are refused before anything is written, by
// replace_file and by the launch script's writer; a read-only data file is
// read, a folder in its place is told of as one.
TEST_F(FileSystemTest, WhatCannotBeReplacedIsRefusedAndLeftAsItWas) {
  namespace fs = std::filesystem;
  const struct {
    const char* what;
    void (*make)(const char* name);
    Refusal refusal;
  } cases[] = {
      {"read-only file",
       [](const char* name) {
         write_bytes(name, {'o', 'l', 'd'});
         fs::permissions(name,
                         fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                         fs::perm_options::remove);
       },
       Refusal::read_only},
      {"folder", [](const char* name) { fs::create_directory(name); }, Refusal::not_a_file},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"velmarix.dat", "batch.bat"}) {
      SCOPED_TRACE(name);
      c.make(name);
      const bool folder = fs::is_directory(name);
      DataFile data(name);
      MenuStore store = fresh();
      const LoadOutcome loaded = data.load(store);
      EXPECT_EQ(loaded.result, folder ? LoadResult::unreadable : LoadResult::loaded);
      EXPECT_EQ(loaded.error, folder ? EISDIR : 0);
      EXPECT_EQ(replace_refusal(name, FileMode::keep_existing).refusal, c.refusal);
      EXPECT_EQ(replace_file(name, {'n', 'e', 'w'}, FileMode::keep_existing).result,
                WriteResult::cannot_create);
      EXPECT_EQ(write_script(name, {'n', 'e', 'w'}).result, WriteResult::cannot_create);
      EXPECT_EQ(fs::is_directory(name), folder);
      if (!folder) {
        EXPECT_EQ(read_bytes(name), (Bytes{'o', 'l', 'd'}));
      }
      fs::permissions(name, fs::perms::owner_write, fs::perm_options::add);
      fs::remove_all(name);
    }
  }
}

// The set-up programs make a data file where there is none and keep one
// that is there; a folder in its place is neither, and is said to be one.
TEST_F(FileSystemTest, AFolderInTheDataFilesPlaceIsNamedAsOne) {
  const std::string path = "menu/velmarix.dat";
  std::filesystem::create_directory("menu");
  EXPECT_EQ(data_file_place_problem(path), "");
  write_bytes(path, {'o', 'l', 'd'});
  EXPECT_EQ(data_file_place_problem(path), "");
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  EXPECT_EQ(data_file_place_problem(path),
            "menu/velmarix.dat is a folder, not a data file; remove or rename it, or choose "
            "another folder.");
}

// cmd holds the script it runs open until it ends, and the script's last
// line starts the menu again: the next script is written all the same, and
// a shorter one leaves nothing of the longer one behind.
TEST_F(FileSystemTest, AScriptIsWrittenWhileTheLastOneIsStillOpen) {
  const Bytes longer{'@', 'e', 'c', 'h', 'o', ' ', 'o', 'f', 'f', '\r', '\n', 'c', 'l', 's'};
  const Bytes shorter{'c', 'l', 's'};
  ASSERT_TRUE(write_script("batch.bat", longer).ok());
  std::ifstream running("batch.bat", std::ios::binary);
  ASSERT_TRUE(running.is_open());
  ASSERT_TRUE(write_script("batch.bat", shorter).ok());
  EXPECT_EQ(read_bytes("batch.bat"), shorter);
}

// The launch script names the folder that the menu runs in: on its drive
// (Windows' real one, else C) and below the root, with no drive in it.
TEST_F(FileSystemTest, TheMenuRunsInItsWorkingFolder) {
  const std::optional<MenuLocation> here = current_location();
  ASSERT_TRUE(here.has_value());
  const std::string root = std::filesystem::current_path().root_name().string();
  EXPECT_EQ(here->drive, root.empty() ? 'c' : std::tolower(static_cast<unsigned char>(root[0])));
  EXPECT_EQ(here->directory.find(':'), std::string::npos) << here->directory;
  const std::string name = dir_.filename().string();
  ASSERT_GE(here->directory.size(), name.size() + 1);
  EXPECT_EQ(here->directory.substr(here->directory.size() - name.size() - 1), "\\" + name);
}

// A text to import is read byte for byte: no line end changes and a ^Z
// does not end it, as they would in Windows' text mode.
TEST_F(FileSystemTest, ATextSourceIsReadByteForByte) {
  const std::string bytes = "[menu]\r\nname = \"A\"\n\x1a\r\r\n";
  write_bytes("menus.txt", Bytes(bytes.begin(), bytes.end()));
  std::string text, error;
  ASSERT_TRUE(read_text_source("menus.txt", text, error)) << error;
  EXPECT_EQ(text, bytes);
  EXPECT_FALSE(read_text_source("missing.txt", text, error));
  EXPECT_EQ(error.rfind("cannot read missing.txt: ", 0), 0u) << error;
}

// libcrypt's hashes cannot be checked on Windows: there a menu with a hash
// file is told of at start, opens no gate and saves nothing. Elsewhere the
// same file is read.
TEST_F(FileSystemTest, AHashedMenuOnWindowsIsRefusedWithItsReason) {
  write_bytes(kHashFileName, {'\n', '\n'});
  DataFile file(kDataFileName);
  MenuStore store = fresh();
  const LoadOutcome loaded = file.load(store);
#ifdef _WIN32
  EXPECT_EQ(file.passwords().state, HashState::broken);
  EXPECT_EQ(load_message(loaded, file),
            "The file velmarix.hash holds hashes that Windows cannot check.");
  EXPECT_EQ(file.change_refusal(), ChangeRefusal::passwords_unreadable);
  for (PasswordKind kind : {PasswordKind::program, PasswordKind::config}) {
    EXPECT_TRUE(password_set(store, file.passwords(), kind));
    EXPECT_FALSE(password_matches(store, file.passwords(), kind, ""));
  }
  add_menu(store, "New");
  EXPECT_EQ(file.save(store).result, SaveResult::cannot_create);
  EXPECT_FALSE(exists(kDataFileName));
#else
  EXPECT_EQ(file.passwords().state, HashState::hashed);
  EXPECT_EQ(load_message(loaded, file), "");
#endif
}

}  // namespace
}  // namespace vx
