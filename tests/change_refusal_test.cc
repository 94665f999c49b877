// Menus that this run cannot save are never opened for changes, a save that
// fails all the same is undone, a data file that cannot be read is told of
// at start, and a hashed menu's dialog sets new hashes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "program_fixture.h"
#include "shell/saving.h"
#include "store/codec.h"
#include "store/password_file.h"

namespace vx {
namespace {

class ChangeRefusalRun : public test::ProgramTest {
 protected:
  void run_as(bool kiosk) {
    Invocation invocation = *parse_invocation({"\xFE"});
    invocation.kiosk = kiosk;
    try {
      run_menu(console, invocation);
      ended = true;
    } catch (const HeadlessBackend::ScriptEnded&) {
      ended = false;
    }
  }
  // The text of a status row without the frame and the blanks around it.
  std::string message(int console_row) const {
    const std::string text = row(console_row).substr(1, 77);
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
  }
  static void write_text(const char* path, const std::string& text) {
    write_bytes(path, Bytes(text.begin(), text.end()));
  }
};

// Each reason stops its command before the configuration password is asked
// for (every data file here has one) and before any form opens.
TEST_F(ChangeRefusalRun, RefusedBeforeThePasswordPromptWithTheReason) {
  struct Case {
    const char* name;
    std::function<void()> make;
    bool kiosk;
    KeyCode key;
    const char* reason;
  } cases[] = {
      {"read-only file", [] { ::chmod(kDataFileName, 0444); }, false, key::kInsert,
       "the file is read-only."},
      {"unreadable file",
       [] {
         std::filesystem::remove(kDataFileName);
         std::filesystem::create_directory(kDataFileName);
       },
       false, 'e', "the file cannot be read."},
      {"broken hash file",
       [] {
         write_text(kHashFileName, "\n\n");
         ::chmod(kHashFileName, 0666);
       },
       false, 'm', "the file velmarix.hash cannot be read."},
      {"kiosk without a configuration password",
       [this] { save_data(default_store(kColourDefaults)); }, true, 'c',
       "no configuration password is set."},
      {"kiosk, delete", [this] { save_data(default_store(kColourDefaults)); }, true, 'd',
       "no configuration password is set."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(kDataFileName);
    std::filesystem::remove_all(kHashFileName);
    save_config_password("pw");
    c.make();
    backend.push_seconds(1);
    // A start message, when there is one, takes the first key.
    keys({' ', c.key});
    run_as(c.kiosk);
    ASSERT_FALSE(ended);
    EXPECT_EQ(message(21), std::string("The menus cannot be changed here: ") + c.reason);
    EXPECT_EQ(message(22), "");
  }
  if (::geteuid() != 0) {
    std::filesystem::remove_all(kHashFileName);
    save_config_password("pw");
    ::chmod(".", 0555);
    backend.push_seconds(1);
    keys({'i'});
    run_as(false);
    ::chmod(".", 0755);
    EXPECT_EQ(message(21), "The menus cannot be changed here: the folder is not writable.");
  }
}

TEST_F(ChangeRefusalRun, AfterTheRefusalTheMenuGoesOnUnchanged) {
  save_config_password("pw");
  ::chmod(kDataFileName, 0444);
  const Bytes before = read_bytes(kDataFileName);
  keys({'i', 'x', key::kEsc});
  run_as(false);
  ASSERT_TRUE(ended);
  EXPECT_EQ(read_bytes(kDataFileName), before);
}

// A kiosk with a configuration password asks for it as anywhere else.
TEST_F(ChangeRefusalRun, AKioskWithAConfigurationPasswordAsksForIt) {
  save_config_password("pw");
  keys({'i'});
  run_as(true);
  EXPECT_EQ(message(22), "Configuration is protected.");
  EXPECT_EQ(message(23), "Type password:");
}

// The change that could not be saved is gone from the screen too, so an
// entry that is not on disk can never be launched.
TEST_F(ChangeRefusalRun, AFailedSaveShowsTheFileAsItIsOnDisk) {
  MenuStore on_disk = default_store(kColourDefaults);
  test::add_menu(on_disk, "Kept", {"k0"});
  save_data(on_disk);
  test::Screen s;
  ASSERT_EQ(s.app.data_file.load(s.app.store).result, LoadResult::loaded);
  test::add_menu(s.app.store, "Unsaved", {"sh"});
  ::chmod(kDataFileName, 0444);  // changed after the command began
  s.backend.push_key(' ');
  Selection selection{1, 0};
  save_change(s.app, selection);
  EXPECT_TRUE(s.backend.script_done());  // the message waited for its key
  EXPECT_TRUE(test::same_store(s.app.store, on_disk));
  EXPECT_EQ(selection.menu_index, 1);
  EXPECT_EQ(selection.item_index, 0);
}

TEST_F(ChangeRefusalRun, ADataFileThatCannotBeReadIsToldOfAtStart) {
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* text;
    const char* next_row = "";  // a message too wide for one row goes on here
  } cases[] = {
      {"folder", [] { std::filesystem::create_directory(kDataFileName); },
       "Cannot read velmarix.dat: it is a folder; built-in settings."},
      {"FIFO", [] { ::mkfifo(kDataFileName, 0600); },
       "Cannot read velmarix.dat: it is not a regular file; built-in settings."},
      {"dangling link", [] { std::filesystem::create_symlink("gone", kDataFileName); },
       "Cannot read velmarix.dat: it is a link to a missing file; built-in settings."},
      {"hash file of another form", [] { write_text(kHashFileName, "secret\n"); },
       "The file velmarix.hash is not a hash file."},
      {"hash of a weak method",
       [] { write_text(kHashFileName, "\n$1$EV7NsKuu$pvqaEg4P/zmzlcc4tMkV5.\n"); },
       "The file velmarix.hash line 2 is an MD5 hash, which is too weak; set both",
       "passwords anew with vxsetup --import."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(kDataFileName);
    std::filesystem::remove_all(kHashFileName);
    c.make();
    backend.push_seconds(1);
    run();
    ASSERT_FALSE(ended);
    EXPECT_EQ(message(21), c.text);
    EXPECT_EQ(message(22), c.next_row);
  }
  // A missing file is the usual first start: nothing to tell.
  std::filesystem::remove_all(kDataFileName);
  std::filesystem::remove_all(kHashFileName);
  backend.push_seconds(1);
  run();
  EXPECT_EQ(message(21), "M A I N   M E N U");
}

// In a hashed menu the password page shows no password: an empty field
// keeps its hash, a typed one replaces it, and the data file keeps empty
// password fields but for the mark of a hashed menu.
TEST_F(ChangeRefusalRun, TheDialogOfAHashedMenuSetsNewHashes) {
  MenuStore marked = default_store(kColourDefaults);
  set_hashed_mark(marked);
  save_data(marked);
  const std::string program = hash_password("prog");
  write_text(kHashFileName, program + "\n\n");
  std::vector<KeyCode> dialog = {'m', key::kEnter, key::kEnter, key::kEnter, ' '};
  for (int i = 0; i < 8; ++i) dialog.push_back(key::kEnter);  // the exit entry form
  dialog.insert(dialog.end(), {key::kEnter, ' '});
  for (int i = 0; i < 8; ++i) dialog.push_back(key::kEnter);  // the saver entry form
  keys(dialog);
  run();
  ASSERT_FALSE(ended);
  EXPECT_EQ(message(21), "Enter password for protected programs:");
  EXPECT_EQ(message(23), "A field left empty keeps the password that is set.");

  backend.push_seconds(1);
  keys(dialog);
  keys({key::kEnter});
  text("new");
  keys({key::kEnter, 'y', key::kEsc});
  run();
  ASSERT_TRUE(ended);
  PasswordHashes hashes;
  const Bytes text = read_bytes(kHashFileName);
  ASSERT_EQ(parse_hash_file(std::string(text.begin(), text.end()), hashes), "");
  EXPECT_EQ(hashes.program, program);
  EXPECT_TRUE(hash_matches(hashes.config, "new"));
  MenuStore saved{};
  decode_store(saved, collapse_newlines(read_bytes(kDataFileName)));
  EXPECT_STREQ(saved.program_password, kHashedMark);
  EXPECT_STREQ(saved.config_password, kHashedMark);
  EXPECT_STREQ(saved_store().program_password, "") << "the mark is never shown";
}

// A protected entry of a hashed menu opens to its hash's password only,
// whatever the data file's field holds; a hash file that cannot be trusted
// opens it to nothing, and says why instead of asking.
TEST_F(ChangeRefusalRun, AHashedMenuChecksTheHashAndABrokenOneOpensNothing) {
  MenuStore store = default_store(kColourDefaults);
  test::add_menu(store, "A", {"secret"});
  set_text(store.items[0][0].protected_, "y");
  set_hashed_mark(store);
  set_text(store.program_password, "field");
  save_data(store);
  write_text(kHashFileName, hash_password("hashed") + "\n\n");
  keys({key::kEnter, key::kEnter});
  text("field");
  keys({key::kEnter});
  run();
  EXPECT_FALSE(ended);
  EXPECT_FALSE(exists("batch.bat"));

  backend.push_seconds(1);
  keys({key::kEnter, key::kEnter});
  text("hashed");
  keys({key::kEnter});
  run();
  ASSERT_TRUE(ended);
  EXPECT_NE(script().find("Loading secret"), std::string::npos);

  std::filesystem::remove("batch.bat");
  ::chmod(kHashFileName, 0666);
  backend.push_seconds(1);
  keys({' ', key::kEnter});
  run({"\xFE", "\xB0", "\xB0"});
  EXPECT_FALSE(ended);
  EXPECT_FALSE(exists("batch.bat"));
  EXPECT_EQ(message(22), "secret is protected.");
  EXPECT_EQ(message(23),
            "Cannot check passwords: velmarix.hash is writable by every user (mode 0666)");

  // A reason too wide for one row goes on in the next.
  write_text(kHashFileName, "$1$EV7NsKuu$pvqaEg4P/zmzlcc4tMkV5.\n\n");
  ::chmod(kHashFileName, 0644);
  backend.push_seconds(1);
  keys({' ', key::kEnter});
  run({"\xFE", "\xB0", "\xB0"});
  EXPECT_FALSE(ended);
  EXPECT_FALSE(exists("batch.bat"));
  EXPECT_EQ(message(23),
            "Cannot check passwords: velmarix.hash line 1 is an MD5 hash, which is too");
  EXPECT_EQ(message(24), "weak; set both passwords anew with vxsetup --import");
}

}  // namespace
}  // namespace vx
