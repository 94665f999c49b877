// The launch script's bytes and the launch from the menu.
#include "launch/launch_script.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "menu_fixture.h"
#include "types/keys.h"

namespace vx {
namespace {

ProgramEntry entry(const char* name, const char* drive, const char* directory, const char* execute,
                   const char* returns, const char* pause, const char* arguments) {
  ProgramEntry e{};
  set_text(e.name, name);
  set_text(e.drive, drive);
  set_text(e.directory, directory);
  set_text(e.execute, execute);
  set_text(e.return_to_menu, returns);
  set_text(e.pause, pause);
  set_text(e.arguments, arguments);
  return e;
}

std::string text(const Bytes& b) {
  return std::string(b.begin(), b.end());
}

TEST(LaunchScript, WorkedCase) {
  ProgramEntry editor = entry("Editor", "c", "UTIL\\EDIT", "edit", "y", "n", "n");
  Bytes script = launch_script_bytes(editor, "", MenuLocation{'c', "MENU"}, false, 2, 5);
  EXPECT_EQ(text(script),
            "@echo off\r\ncls\r\necho Loading Editor . . .\r\nc:\r\ncd \\UTIL\\EDIT\r\nedit\r\n"
            "c:\r\ncd \\MENU\r\nm \xB2 \xB5");
}

TEST(LaunchScript, EveryLineCombination) {
  const std::string head = "@echo off\r\ncls\r\necho Loading P . . .\r\nd:\r\ncd \\dir\r\nrun";
  struct Case {
    const char *returns, *pause, *arguments, *typed;
    bool reset;
    std::int8_t menu, item;
    std::string tail;
  };
  const Case cases[] = {
      {"n", "n", "n", "", false, 1, 2, ""},
      {"N", "y", "n", "", false, 1, 2, "\r\npause"},
      {"n", "Y", "y", "a b", false, 1, 2, " a b\r\npause"},
      {"n", "n", "y", "", false, 1, 2, " "},
      {"", "n", "n", "", false, 1, 2, "\r\nc:\r\ncd \\menu\r\nm \xB1 \xB2"},
      {"x", "y", "n", "", false, 0, -1, "\r\npause\r\nc:\r\ncd \\menu\r\nm \xB0 \xAF"},
      {"y", "n", "n", "", true, 3, 3, "\r\nc:\r\ncd \\menu\r\nm "},
      {"y", "n", "Y", "$(rm -rf /)", false, 15, 15,
       " $(rm -rf /)\r\nc:\r\ncd \\menu\r\nm \xBF \xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.returns << c.pause << c.arguments << c.reset);
    ProgramEntry e = entry("P", "d", "dir", "run", c.returns, c.pause, c.arguments);
    Bytes script =
        launch_script_bytes(e, c.typed, MenuLocation{'c', "menu"}, c.reset, c.menu, c.item);
    EXPECT_EQ(text(script), head + c.tail);
  }
}

TEST(LaunchScript, BuiltInEntriesAndTheRootDirectory) {
  MenuStore store = default_store(kColourDefaults);
  EXPECT_EQ(text(launch_script_bytes(store.exit_entry, "", {'c', ""}, false, 0, -1)),
            "@echo off\r\ncls\r\necho Loading Exit to Dos . . .\r\nc:\r\ncd \\\r\ncls");
  EXPECT_EQ(text(launch_script_bytes(store.saver_entry, "", {'c', ""}, false, 4, 2)),
            "@echo off\r\ncls\r\necho Loading Screen Saver . . .\r\nc:\r\ncd \\\r\ncls\r\npause"
            "\r\nc:\r\ncd \\\r\nm \xB4 \xB2");
}

// cmd takes a batch line's special characters as text only after a caret,
// and a percent sign only doubled; a quote after a caret opens no quoted
// stretch, in which the carets after it would stay as they are.
TEST(CmdText, EverySpecialCharacterIsPlain) {
  const struct {
    const char *text, *escaped;
  } cases[] = {
      {"Editor", "Editor"},
      {"A&B 50% > x", "A^&B 50%% ^> x"},
      {"R&D 100%", "R^&D 100%%"},
      {"a|b<c>d", "a^|b^<c^>d"},
      {"(x) ^ y", "^(x^) ^^ y"},
      {"say \"a & b\"", "say ^\"a ^& b^\""},
      {"%PATH% %1 %~dp0", "%%PATH%% %%1 %%~dp0"},
      // A caret at the end would join the next line to this one.
      {"up^", "up^^"},
      // Special only with delayed expansion, which nothing turns on.
      {"!bang! ;=,", "!bang! ;=,"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cmd_text(c.text), c.escaped) << c.text;
}

// For cmd the name, the drives and the folders are text; the command line
// is the one meant to run, and runs as the entry and the typed arguments
// have it. Without a special character the script is the one m gets.
TEST(LaunchScript, ForCmdEveryLineButTheCommandLineIsText) {
  const struct {
    ProgramEntry entry;
    const char* typed;
    MenuLocation here;
    std::string script;
  } cases[] = {
      {entry("A&B 50% > x", "z", "R&D 100%", "echo a&b", "y", "y", "y"), "> out %1",
       MenuLocation{'c', "menus\\(1) R&D 100%"},
       "@echo off\r\ncls\r\necho Loading A^&B 50%% ^> x . . .\r\nz:\r\ncd \\R^&D 100%%\r\n"
       "echo a&b > out %1\r\npause\r\nc:\r\ncd \\menus\\^(1^) R^&D 100%%\r\nm \xB2 \xB5"},
      {entry("|x^", "&", "a\"b", "run", "n", "n", "n"), "", MenuLocation{'c', ""},
       "@echo off\r\ncls\r\necho Loading ^|x^^ . . .\r\n^&:\r\ncd \\a^\"b\r\nrun"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry.name);
    EXPECT_EQ(text(launch_script_bytes(c.entry, c.typed, c.here, false, 2, 5, ScriptReader::cmd)),
              c.script);
  }
  const ProgramEntry plain = entry("Editor", "c", "UTIL\\EDIT", "edit", "y", "n", "n");
  EXPECT_EQ(launch_script_bytes(plain, "", {'c', "MENU"}, false, 2, 5, ScriptReader::cmd),
            launch_script_bytes(plain, "", {'c', "MENU"}, false, 2, 5));
}

TEST(LaunchScript, WorkingDirectoryInBackslashFormNeverCut) {
  EXPECT_EQ(dos_directory("/"), "");
  EXPECT_EQ(dos_directory("/home/ann/menu"), "home\\ann\\menu");
  std::string deep = "/" + std::string(100, 'd') + "/x";
  EXPECT_EQ(dos_directory(deep), std::string(100, 'd') + "\\x");
}

// On Windows the script names the menu's real drive and folder; a folder
// that no drive line reaches gives nothing, and the menu refuses to launch.
TEST(LaunchScript, AWindowsFolderGivesItsDriveAndThePathBelowTheRoot) {
  const struct {
    const char* folder;
    std::optional<MenuLocation> location;
  } cases[] = {
      {"C:\\MENU\\SUB", MenuLocation{'c', "MENU\\SUB"}},
      {"d:\\", MenuLocation{'d', ""}},
      {"Z:", MenuLocation{'z', ""}},
      {"\\\\?\\E:\\Long Folder\\menu", MenuLocation{'e', "Long Folder\\menu"}},
      {"C:\\M\xC4NU", MenuLocation{'c', "M\xC4NU"}},  // a byte of the console's code page
      {"\\\\server\\share\\menu", std::nullopt},
      {"\\\\?\\UNC\\server\\share", std::nullopt},
      {"1:\\MENU", std::nullopt},
      {"C:MENU", std::nullopt},
      {"C", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::optional<MenuLocation> location = drive_location(c.folder);
    ASSERT_EQ(location.has_value(), c.location.has_value());
    if (!location) continue;
    EXPECT_EQ(location->drive, c.location->drive);
    EXPECT_EQ(location->directory, c.location->directory);
  }
}

class WriteLaunchScriptTest : public test::TempDirTest {};

TEST_F(WriteLaunchScriptTest, WritesBatchBatPrivatelyAfterAskingForArguments) {
  test::Screen screen;
  ProgramEntry e = entry("Lister", "c", "tmp", "ls", "n", "n", "y");
  screen.backend.push_text("-l x");
  screen.backend.push_key(key::kUp);  // any ending key takes the text
  EXPECT_EQ(write_launch_script(screen.console, screen.app.store, e, 0, 0, false), 1);
  EXPECT_EQ(screen.row(23).substr(9, 15), "Arguments: -l x");
  Bytes script = read_bytes("batch.bat");
  EXPECT_EQ(text(script),
            "@echo off\r\ncls\r\necho Loading Lister . . .\r\nc:\r\ncd \\tmp\r\nls -l x");
  if (const auto mode = test::file_mode("batch.bat")) {
    EXPECT_EQ(*mode, 0600u);
  }
}

// In a kiosk an option typed as an argument is refused: the status area
// says so until a key, and nothing is launched. Elsewhere it is taken.
TEST_F(WriteLaunchScriptTest, AKioskRefusesTypedOptions) {
  ProgramEntry finder = entry("Find", "c", "", "find /etc/hostname -name", "n", "n", "y");
  for (bool kiosk : {true, false}) {
    SCOPED_TRACE(kiosk ? "kiosk" : "not a kiosk");
    test::Screen screen;
    screen.backend.push_text("* -exec sh -c id ;");
    screen.backend.push_key(key::kEnter);
    screen.backend.push_key('k');
    const int written = write_launch_script(screen.console, screen.app.store, finder, 0, 0, kiosk);
    EXPECT_EQ(written, kiosk ? 0 : 1);
    EXPECT_EQ(exists("batch.bat"), !kiosk);
    EXPECT_EQ(screen.backend.script_done(), kiosk) << "the message waits for a key";
    if (kiosk) {
      EXPECT_EQ(screen.row(21).substr(6, 66),
                "A word beginning with - or + is refused here; nothing was started.");
    }
  }
}

TEST_F(WriteLaunchScriptTest, ReadOnlyScriptIsReportedAndLeftAlone) {
  test::Screen screen;
  write_bytes("batch.bat", {'o', 'l', 'd'});
  ::chmod("batch.bat", 0444);
  screen.backend.push_key('k');
  EXPECT_EQ(write_launch_script(screen.console, screen.app.store, screen.app.store.exit_entry, 0,
                                -1, false),
            0);
  EXPECT_EQ(screen.row(21).substr(19, 35), "Error in creating file \"batch.bat\"!");
  EXPECT_TRUE(screen.backend.script_done());
  EXPECT_EQ(read_bytes("batch.bat"), (Bytes{'o', 'l', 'd'}));
}

// A line break in any field that the script writes could move text onto the
// command line, so such an entry is not started and no script is written.
TEST_F(WriteLaunchScriptTest, AnEntryWithALineBreakIsNotStarted) {
  const struct {
    const char *name, *drive, *directory, *execute;
  } cases[] = {
      {"A\nrm x", "c", "", "true"}, {"A", "\n", "", "true"},    {"A", "c", "d\r\nx", "true"},
      {"A", "c", "", "true\rx"},    {"A", "c", "", "a\npause"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.name << "|" << c.drive << "|" << c.directory << "|" << c.execute);
    test::Screen screen;
    ProgramEntry e = entry(c.name, c.drive, c.directory, c.execute, "y", "n", "n");
    screen.backend.push_key('k');
    EXPECT_EQ(write_launch_script(screen.console, screen.app.store, e, 0, 0, false), 0);
    EXPECT_EQ(screen.row(21).substr(11, 52),
              "This entry holds a line break and cannot be started.");
    EXPECT_TRUE(screen.backend.script_done());
    EXPECT_FALSE(exists("batch.bat"));
  }
}

}  // namespace
}  // namespace vx
