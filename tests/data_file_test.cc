// One session's data file: written only when its bytes change, never over
// another session's change, never when it could not be read; new files of
// this user only.
#include "store/data_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "menu_fixture.h"
#include "store/codec.h"

namespace vx {
namespace {

using test::add_menu;

class DataFileSession : public test::TempDirTest {
 protected:
  static MenuStore fresh() { return default_store(kColourDefaults); }
  static Bytes file_of(const MenuStore& store) { return expand_newlines(encode_store(store)); }
  static std::size_t entries_in_folder() {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("."), {}));
  }
};

TEST_F(DataFileSession, WritesOnlyWhatChanged) {
  MenuStore store = fresh();
  add_menu(store, "A", {"a0"});
  write_bytes(kDataFileName, file_of(store));
  // A folder nobody may write: a session that changes nothing never notices.
  ::chmod(kDataFileName, 0444);
  DataFile file(kDataFileName);
  MenuStore loaded = fresh();
  ASSERT_EQ(file.load(loaded).result, LoadResult::loaded);
  EXPECT_EQ(file.save(loaded).result, SaveResult::unchanged);

  // A change is written, and the next save of the same store writes nothing.
  ::chmod(kDataFileName, 0644);
  add_menu(loaded, "B");
  EXPECT_EQ(file.save(loaded).result, SaveResult::written);
  EXPECT_EQ(read_bytes(kDataFileName), file_of(loaded));
  ::chmod(kDataFileName, 0444);
  EXPECT_EQ(file.save(loaded).result, SaveResult::unchanged);
}

// A missing file is written by the first save. A file that the reader
// mends (a short one, one with bytes after the records) is not written for
// that alone, so a read-only menu quits without a word; the first change
// writes it whole.
TEST_F(DataFileSession, AFileIsRewrittenOnlyWhenSomethingChanged) {
  MenuStore store = fresh();
  const Bytes whole = file_of(store);
  Bytes longer = whole;
  longer.push_back('x');
  const std::vector<std::optional<Bytes>> cases = {
      std::nullopt, Bytes(whole.begin(), whole.begin() + 10), longer};
  for (const auto& on_disk : cases) {
    std::filesystem::remove(kDataFileName);
    if (on_disk) write_bytes(kDataFileName, *on_disk);
    DataFile file(kDataFileName);
    MenuStore loaded = fresh();
    file.load(loaded);
    if (!on_disk) {
      EXPECT_EQ(file.save(loaded).result, SaveResult::written);
      EXPECT_EQ(read_bytes(kDataFileName), whole);
      continue;
    }
    EXPECT_EQ(file.save(loaded).result, SaveResult::unchanged);
    EXPECT_EQ(read_bytes(kDataFileName), *on_disk);
    add_menu(loaded, "Changed");
    EXPECT_EQ(file.save(loaded).result, SaveResult::written);
    EXPECT_EQ(read_bytes(kDataFileName), file_of(loaded));
  }
}

// Session B started before A's change: B's save is refused and B reads the
// file again, so A's menu survives.
TEST_F(DataFileSession, AnotherSessionsChangeIsNeverOverwritten) {
  write_bytes(kDataFileName, file_of(fresh()));
  DataFile a(kDataFileName), b(kDataFileName);
  MenuStore store_a = fresh(), store_b = fresh();
  a.load(store_a);
  b.load(store_b);
  add_menu(store_a, "From A");
  ASSERT_EQ(a.save(store_a).result, SaveResult::written);

  add_menu(store_b, "From B");
  EXPECT_EQ(b.save(store_b).result, SaveResult::changed_elsewhere);
  EXPECT_EQ(read_bytes(kDataFileName), file_of(store_a));
  store_b = fresh();
  b.load(store_b);
  EXPECT_STREQ(store_b.menus[0].name, "From A");
  // Once it has read the file again, B may change it.
  add_menu(store_b, "Then B");
  EXPECT_EQ(b.save(store_b).result, SaveResult::written);

  // A file made by another session after this one found none counts too.
  std::filesystem::remove(kDataFileName);
  DataFile c(kDataFileName);
  MenuStore store_c = fresh();
  EXPECT_EQ(c.load(store_c).result, LoadResult::missing);
  write_bytes(kDataFileName, file_of(store_a));
  add_menu(store_c, "From C");
  EXPECT_EQ(c.save(store_c).result, SaveResult::changed_elsewhere);
  EXPECT_EQ(read_bytes(kDataFileName), file_of(store_a));
}

// The stamp tells another program's write from the session's own without
// reading the file: its own save is no change; the same bytes renamed over
// it are one, as is a file written in place, and a link's target rewritten.
TEST_F(DataFileSession, TheStampTellsAnotherWriteFromItsOwn) {
  std::filesystem::create_directory("real");
  ASSERT_EQ(::symlink("real/menu.dat", "linked.dat"), 0);
  MenuStore store = fresh();
  write_bytes(kDataFileName, file_of(store));
  write_bytes("real/menu.dat", file_of(store));
  DataFile file(kDataFileName), linked("linked.dat");
  ASSERT_EQ(file.load(store).result, LoadResult::loaded);
  ASSERT_EQ(linked.load(store).result, LoadResult::loaded);
  EXPECT_TRUE(file.stamp().data.exists);
  EXPECT_EQ(file.current_stamp(), file.stamp());
  EXPECT_EQ(linked.current_stamp(), linked.stamp());

  add_menu(store, "Own");
  ASSERT_EQ(file.save(store).result, SaveResult::written);
  EXPECT_EQ(file.current_stamp(), file.stamp()) << "its own save";

  write_bytes("other.dat", file_of(store));
  std::filesystem::rename("other.dat", kDataFileName);
  EXPECT_NE(file.current_stamp(), file.stamp()) << "the same bytes renamed over it";
  ASSERT_EQ(file.load(store).result, LoadResult::loaded);
  EXPECT_EQ(file.current_stamp(), file.stamp());

  add_menu(store, "Theirs");
  write_bytes(kDataFileName, file_of(store));
  EXPECT_NE(file.current_stamp(), file.stamp()) << "written in place";
  write_bytes("real/menu.dat", file_of(store));
  EXPECT_NE(linked.current_stamp(), linked.stamp()) << "the link's target written";

  std::filesystem::remove(kDataFileName);
  EXPECT_FALSE(file.current_stamp().data.exists);
  EXPECT_EQ(file.current_stamp().data.error, ENOENT);
}

// A file that is there but cannot be read is never replaced, and reading it
// never waits: the menu runs on the defaults and every save says it cannot
// create the file.
TEST_F(DataFileSession, AnUnreadableFileIsNeverReplaced) {
  const struct {
    const char* what;
    void (*make)();
  } cases[] = {
      {"FIFO", [] { ASSERT_EQ(::mkfifo(kDataFileName, 0600), 0); }},
      {"folder", [] { std::filesystem::create_directory(kDataFileName); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(kDataFileName);
    c.make();
    DataFile file(kDataFileName);
    MenuStore store = fresh();
    EXPECT_EQ(file.load(store).result, LoadResult::unreadable);
    EXPECT_TRUE(test::same_store(store, fresh()));
    add_menu(store, "New");
    EXPECT_EQ(file.save(store).result, SaveResult::cannot_create);
    struct stat info {};
    ASSERT_EQ(::lstat(kDataFileName, &info), 0);
    EXPECT_FALSE(S_ISREG(info.st_mode));
  }
}

TEST_F(DataFileSession, StaleTemporariesOfAKilledSaveAreRemoved) {
  write_bytes("velmarix.dat.Ab12Cd", {'o', 'l', 'd'});
  write_bytes("velmarix.dat.keep", {'k'});  // not a temporary name
  write_bytes("other.dat.Ab12Cd", {'k'});
  DataFile file(kDataFileName);
  MenuStore store = fresh();
  file.load(store);
  EXPECT_EQ(file.save(store).result, SaveResult::written);
  EXPECT_FALSE(exists("velmarix.dat.Ab12Cd"));
  EXPECT_TRUE(exists("velmarix.dat.keep"));
  EXPECT_TRUE(exists("other.dat.Ab12Cd"));
  EXPECT_TRUE(exists(kSaveLockName));
  EXPECT_EQ(entries_in_folder(), 4u);
}

// A save killed at any moment leaves the old file or the new one, byte for
// byte, and the next save clears what the killed one left behind.
TEST_F(DataFileSession, AKilledSaveLeavesTheOldFileOrTheNew) {
  MenuStore one = fresh();
  add_menu(one, "One", {"a", "b"});
  MenuStore two = fresh();
  add_menu(two, "Two", std::vector<std::string>(10, "entry"));
  const Bytes one_bytes = file_of(one), two_bytes = file_of(two);
  write_bytes(kDataFileName, one_bytes);
  for (int round = 0; round < 40; ++round) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      DataFile file(kDataFileName);
      MenuStore store = fresh();
      file.load(store);
      for (;;) {
        store = test::same_store(store, one) ? two : one;
        file.save(store);
      }
    }
    ::usleep(static_cast<useconds_t>(200 + round * 97 % 3000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const Bytes now = read_bytes(kDataFileName);
    ASSERT_TRUE(now == one_bytes || now == two_bytes) << "round " << round;
  }
  DataFile file(kDataFileName);
  MenuStore store = fresh();
  file.load(store);
  add_menu(store, "After");
  ASSERT_EQ(file.save(store).result, SaveResult::written);
  // The data file and the save lock.
  EXPECT_EQ(entries_in_folder(), 2u);
}

// The lock file is made by the first save that writes, the saving user's
// alone (0600) even where others may read the data file, so no mere reader
// can hold it; a hold by another session's flock on it holds the save up
// (the bounded wait itself: FileSystemTest.AHeldSaveLockIsWaitedForBoundedly).
TEST_F(DataFileSession, TheSaveLockIsTheSaversOwnAndHoldsSavesUp) {
  MenuStore store = fresh();
  write_bytes(kDataFileName, file_of(store));
  ::chmod(kDataFileName, 0644);
  DataFile file(kDataFileName);
  ASSERT_EQ(file.load(store).result, LoadResult::loaded);
  EXPECT_EQ(file.save(store).result, SaveResult::unchanged);
  EXPECT_FALSE(exists(kSaveLockName)) << "a run that saves nothing made the lock file";

  add_menu(store, "First");
  ASSERT_EQ(file.save(store).result, SaveResult::written);
  struct stat info {};
  ASSERT_EQ(::lstat(kSaveLockName, &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0600u);

  // Another session's hold: a lock on another open file of the same name.
  const int other = ::open(kSaveLockName, O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  add_menu(store, "Second");
  EXPECT_EQ(file.save(store, LockWait{std::chrono::milliseconds(0), {}, {}, {}}).result,
            SaveResult::busy);

  ::close(other);
  EXPECT_EQ(file.save(store).result, SaveResult::written);
  EXPECT_EQ(read_bytes(kDataFileName), file_of(store));
}

// A save keeps the data file's group and mode, so those who could read the
// menus still can. A lock file that others could open, and so hold, is not
// the lock: it is replaced by one of the saver's own, and a hold on the old
// one holds nothing up.
TEST_F(DataFileSession, ASaveKeepsTheGroupAndTakesNoLockOthersCouldHold) {
  MenuStore store = fresh();
  write_bytes(kDataFileName, file_of(store));
  if (::chown(kDataFileName, static_cast<uid_t>(-1), 4) != 0) {
    GTEST_SKIP() << "the data file cannot be given to group 4 (adm) here";
  }
  ::chmod(kDataFileName, 0640);
  write_bytes(kSaveLockName, {});
  ::chmod(kSaveLockName, 0640);
  struct stat old_lock {};
  ASSERT_EQ(::stat(kSaveLockName, &old_lock), 0);
  const int reader = ::open(kSaveLockName, O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(::flock(reader, LOCK_SH), 0);

  DataFile file(kDataFileName);
  ASSERT_EQ(file.load(store).result, LoadResult::loaded);
  add_menu(store, "Kept");
  EXPECT_EQ(file.save(store).result, SaveResult::written);
  ::close(reader);
  struct stat info {};
  ASSERT_EQ(::stat(kDataFileName, &info), 0);
  EXPECT_EQ(info.st_gid, 4u);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  ASSERT_EQ(::stat(kSaveLockName, &info), 0);
  EXPECT_NE(info.st_ino, old_lock.st_ino);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(info.st_uid, ::geteuid());
}

// What programs other than the menu say of a failed save: a held lock and a
// change elsewhere carry no error number, and none is ever "Success".
TEST(SaveFailureReason, EveryFailureInWords) {
  const struct {
    SaveOutcome outcome;
    std::string reason;
  } cases[] = {
      {{SaveResult::written, 0}, ""},
      {{SaveResult::unchanged, 0}, ""},
      {{SaveResult::busy, 0}, "another session is saving the menus"},
      {{SaveResult::changed_elsewhere, 0}, "it was changed meanwhile"},
      {{SaveResult::cannot_create, EACCES}, std::strerror(EACCES)},
      {{SaveResult::write_failed, ENOSPC}, std::strerror(ENOSPC)},
      {{SaveResult::write_failed, 0}, "the system gave no reason"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(save_failure_reason(c.outcome), c.reason) << static_cast<int>(c.outcome.result);
  }
}

// A linked data file is saved to its target, which keeps its mode; the link
// stays a link.
TEST_F(DataFileSession, ALinkedFileIsSavedToItsTarget) {
  std::filesystem::create_directory("real");
  write_bytes("real/menu.dat", file_of(fresh()));
  ::chmod("real/menu.dat", 0640);
  ASSERT_EQ(::symlink("real/menu.dat", kDataFileName), 0);
  DataFile file(kDataFileName);
  MenuStore store = fresh();
  ASSERT_EQ(file.load(store).result, LoadResult::loaded);
  add_menu(store, "Linked");
  EXPECT_EQ(file.save(store).result, SaveResult::written);
  struct stat info {};
  ASSERT_EQ(::lstat(kDataFileName, &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(::stat("real/menu.dat", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(read_bytes("real/menu.dat"), file_of(store));
}

// The launch script is always a new private file of this user, whatever
// someone else left under its name.
TEST_F(DataFileSession, AScriptNeverTakesTheModeOfWhatStoodThere) {
  write_bytes("batch.bat", {'o', 'l', 'd'});
  ::chmod("batch.bat", 0666);
  ASSERT_TRUE(replace_file("batch.bat", {'n', 'e', 'w'}, FileMode::fresh_private).ok());
  struct stat info {};
  ASSERT_EQ(::lstat("batch.bat", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(info.st_uid, ::geteuid());

  // A link under the script's name is replaced, its target left alone.
  write_bytes("target", {'t'});
  std::filesystem::remove("batch.bat");
  ASSERT_EQ(::symlink("target", "batch.bat"), 0);
  ASSERT_TRUE(replace_file("batch.bat", {'n'}, FileMode::fresh_private).ok());
  EXPECT_EQ(read_bytes("target"), (Bytes{'t'}));
  ASSERT_EQ(::lstat("batch.bat", &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
}

}  // namespace
}  // namespace vx

#include "program_fixture.h"
#include "shell/saving.h"

namespace vx {
namespace {

class SavingRun : public test::ProgramTest {};

// A finished change reaches the file at once, before any launch: closing the
// terminal after it loses nothing.
TEST_F(SavingRun, AFinishedInsertIsSavedAtOnce) {
  save_data(default_store(kColourDefaults));
  keys({'i'});
  text("Kept");
  keys({key::kEnter});
  run();  // the script ends without a launch
  EXPECT_FALSE(ended);
  EXPECT_FALSE(exists("batch.bat"));
  EXPECT_STREQ(saved_store().menus[0].name, "Kept");
}

// When another session changed the file, the change is refused, the user
// is told until a key is pressed, and then the screen shows what is stored.
TEST_F(SavingRun, AChangeElsewhereIsReportedAndReloaded) {
  MenuStore on_disk = default_store(kColourDefaults);
  test::add_menu(on_disk, "Mine");
  test::add_menu(on_disk, "Second");
  MenuStore theirs = default_store(kColourDefaults);
  test::add_menu(theirs, "Theirs");
  for (bool key_pressed : {false, true}) {
    SCOPED_TRACE(key_pressed ? "after the key" : "while the message stands");
    save_data(on_disk);
    App app{console, default_store(kColourDefaults)};
    console.set_video_mode(kColourMode);
    ASSERT_EQ(app.data_file.load(app.store).result, LoadResult::loaded);
    save_data(theirs);
    test::add_menu(app.store, "Lost");
    Selection selection{2, -1};
    if (!key_pressed) {
      EXPECT_THROW(save_change(app, selection), HeadlessBackend::ScriptEnded);
      EXPECT_EQ(row(21).find("The menus were changed in another session; reloaded."), 13u);
      continue;
    }
    backend.push_key('k');
    save_change(app, selection);
    EXPECT_TRUE(backend.script_done());
    EXPECT_TRUE(test::same_store(app.store, theirs));
    EXPECT_EQ(read_bytes(kDataFileName), expand_newlines(encode_store(theirs)));
    // The highlight stays within what exists: the empty slot after "Theirs".
    EXPECT_EQ(selection.menu_index, 1);
    EXPECT_EQ(row(21).find("M A I N   M E N U"), 31u);
  }
}

// While another session holds the save lock, the menu keeps showing its
// clock; when the wait runs out the user is told, and after a key the screen
// shows what is on disk, without the change that was not saved.
TEST_F(SavingRun, ASaveHeldUpElsewhereIsGivenUpAndReloaded) {
  MenuStore on_disk = default_store(kColourDefaults);
  test::add_menu(on_disk, "Stored");
  save_data(on_disk);
  std::ofstream(kSaveLockName).close();
  ::chmod(kSaveLockName, 0600);
  const int other = ::open(kSaveLockName, O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  for (bool key_pressed : {false, true}) {
    SCOPED_TRACE(key_pressed ? "after the key" : "while the message stands");
    App app{console, default_store(kColourDefaults)};
    // The two seconds of the wait on a fake clock, which the pauses move on.
    auto clock = std::chrono::steady_clock::time_point{};
    app.save_wait.now = [&clock] { return clock; };
    app.save_wait.pause = [&clock](std::chrono::milliseconds pause) { clock += pause; };
    console.set_video_mode(kColourMode);
    ASSERT_EQ(app.data_file.load(app.store).result, LoadResult::loaded);
    test::add_menu(app.store, "Unsaved");
    Selection selection{1, -1};
    const int presents = backend.presents();
    if (!key_pressed) {
      EXPECT_THROW(save_change(app, selection), HeadlessBackend::ScriptEnded);
      EXPECT_EQ(row(21).find("Another session is saving the menus; your change was not saved."),
                8u);
      // The clock was shown again and again through the wait.
      EXPECT_GE(backend.presents() - presents, 10);
      EXPECT_EQ(clock, std::chrono::steady_clock::time_point{} + std::chrono::seconds(2));
      continue;
    }
    backend.push_key('k');
    save_change(app, selection);
    EXPECT_TRUE(test::same_store(app.store, on_disk));
  }
  ::close(other);
  EXPECT_EQ(read_bytes(kDataFileName), expand_newlines(encode_store(on_disk)));
}

}  // namespace
}  // namespace vx
