// The wrapper's launch-script interpreter: line forms, the drive map, the
// command line known by its position, and the return call with and without
// position bytes. The effects are recorded by a fake system.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "menu_fixture.h"
#include "wrapper/script.h"
#include "wrapper/terminal_system.h"

namespace vx {
namespace {

TEST(ParseLine, EachFormOfTheMenuLinesIsRecognised) {
  struct Case {
    std::string line;
    LineKind kind;
    std::string text;
    char drive;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"@echo off", LineKind::nothing, "", 0, {}},
      {"ECHO ON", LineKind::nothing, "", 0, {}},
      {"", LineKind::nothing, "", 0, {}},
      {"cls", LineKind::clear_screen, "", 0, {}},
      {"CLS", LineKind::clear_screen, "", 0, {}},
      {"echo Loading Editor . . .", LineKind::print, "Loading Editor . . .", 0, {}},
      // The entry's name is printed as it stands: no redirection, no expansion.
      {"echo Loading a > b | c; $(rm x) `id` . . .",
       LineKind::print,
       "Loading a > b | c; $(rm x) `id` . . .",
       0,
       {}},
      {"echo Loading  two  blanks  ", LineKind::print, "Loading  two  blanks  ", 0, {}},
      {"echo.", LineKind::print, "", 0, {}},
      {"c:", LineKind::select_drive, "", 'c', {}},
      {"D:", LineKind::select_drive, "", 'd', {}},
      {"cd \\UTIL\\EDIT", LineKind::change_dir, "\\UTIL\\EDIT", 0, {}},
      {"cd \\", LineKind::change_dir, "\\", 0, {}},
      {"cd /usr/share", LineKind::change_dir, "/usr/share", 0, {}},
      {"cd\\tmp", LineKind::change_dir, "\\tmp", 0, {}},
      {"CD d:\\games", LineKind::change_dir, "\\games", 'd', {}},
      {"cd \\My Documents", LineKind::change_dir, "\\My Documents", 0, {}},
      {"pause", LineKind::pause, "", 0, {}},
      {"m \xB2 \xB5", LineKind::call_menu, "", 0, {"\xB2", "\xB5"}},
      {"m \xB0 \xAF", LineKind::call_menu, "", 0, {"\xB0", "\xAF"}},
      {"m ", LineKind::call_menu, "", 0, {}},
      {"m", LineKind::call_menu, "", 0, {}},
      {"more", LineKind::unknown, "more", 0, {}},
      {"rm -rf /tmp/x", LineKind::unknown, "rm -rf /tmp/x", 0, {}},
      {"cls && rm x", LineKind::unknown, "cls && rm x", 0, {}},
  };
  for (const Case& c : cases) {
    ScriptLine line = parse_line(c.line, false);
    EXPECT_EQ(line.kind, c.kind) << c.line;
    EXPECT_EQ(line.text, c.text) << c.line;
    EXPECT_EQ(line.drive, c.drive) << c.line;
    EXPECT_EQ(line.arguments, c.arguments) << c.line;
  }
}

TEST(ParseScript, TheSixthLineIsTheCommandWhateverItSays) {
  std::vector<ScriptLine> lines =
      parse_script("@echo off\r\ncls\r\necho Loading X . . .\r\nc:\r\ncd \\\r\ncd \\tmp\r\nm ");
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[4].kind, LineKind::change_dir);
  EXPECT_EQ(lines[5].kind, LineKind::command);
  EXPECT_EQ(lines[5].text, "cd \\tmp");
  EXPECT_EQ(lines[6].kind, LineKind::call_menu);
}

// Records every effect as one line of text.
class FakeSystem : public System {
 public:
  explicit FakeSystem(std::set<std::string> folders) : folders_(std::move(folders)) {}

  int run_command(const std::string& command_line) override {
    log.push_back("run " + command_line + " in " + cwd_);
    return status;
  }
  bool change_directory(const std::string& path) override {
    if (folders_.count(path) == 0) return false;
    cwd_ = path;
    return true;
  }
  void clear_screen() override { log.push_back("cls"); }
  void print(const std::string& text) override { log.push_back("print " + text); }
  void wait_key() override { log.push_back("key"); }

  std::vector<std::string> log;
  int status = 0;

 private:
  std::set<std::string> folders_;
  std::string cwd_ = "(start)";
};

struct ScriptCase {
  const char* name;
  std::string script;
  std::map<char, std::string> roots;  // others are "/"
  std::vector<std::string> log;
  bool call_menu;
  std::vector<std::string> positions;
  int status;
};

const std::set<std::string> kFolders = {
    "/",          "/home",         "/home/ann",          "/home/ann/menu", "/UTIL",
    "/UTIL/EDIT", "/mnt/d",        "/mnt/d/games",       "/mnt/d/games/x", "/srv/c",
    "/srv/c/bin", "/My Documents", "/home/ann/menu/sub",
};

TEST(ScriptInterpreter, CarriesOutScriptsAsTheMenuWritesThem) {
  const ScriptCase cases[] = {
      {"an entry that returns with the position bytes",
       "@echo off\r\ncls\r\necho Loading Editor . . .\r\nc:\r\ncd \\UTIL\\EDIT\r\nedit\r\n"
       "c:\r\ncd \\home\\ann\\menu\r\nm \xB2 \xB5",
       {},
       {"cls", "print Loading Editor . . .\n", "run edit in /UTIL/EDIT"},
       true,
       {"\xB2", "\xB5"},
       0},
      {"Exit to Dos as first set up: six lines, the last without CR LF",
       "@echo off\r\ncls\r\necho Loading Exit to Dos . . .\r\nc:\r\ncd \\\r\ncls",
       {},
       {"cls", "print Loading Exit to Dos . . .\n", "cls"},
       false,
       {},
       0},
      {"Screen Saver: pause waits for a key, the return line carries no position",
       "@echo off\r\ncls\r\necho Loading Screen Saver . . .\r\nc:\r\ncd \\\r\ncls\r\npause\r\n"
       "c:\r\ncd \\home\\ann\\menu\r\nm ",
       {},
       {"cls", "print Loading Screen Saver . . .\n", "cls", "print Press any key to continue . . .",
        "key", "print \n"},
       true,
       {},
       0},
      {"a missing directory is reported and the script goes on",
       "@echo off\r\ncls\r\necho Loading Gone . . .\r\nc:\r\ncd \\no\\such\r\nls\r\nc:\r\n"
       "cd \\home\\ann\\menu\r\nm \xB0 \xB1",
       {},
       {"cls", "print Loading Gone . . .\n", "print Invalid directory: \\no\\such (/no/such)\n",
        "run ls in /home/ann/menu"},
       true,
       {"\xB0", "\xB1"},
       0},
      {"forward slashes and mixed separators",
       "@echo off\r\ncls\r\necho Loading S . . .\r\nc:\r\ncd /UTIL\\EDIT/\r\nedit\r\nm ",
       {},
       {"cls", "print Loading S . . .\n", "run edit in /UTIL/EDIT"},
       true,
       {},
       0},
      {"a drive mapped to its own root",
       "@echo off\r\ncls\r\necho Loading Game . . .\r\nd:\r\ncd \\games\\x\r\nplay\r\nc:\r\n"
       "cd \\home\\ann\\menu\r\nm \xB1 \xB0",
       {{'d', "/mnt/d/"}},
       {"cls", "print Loading Game . . .\n", "run play in /mnt/d/games/x"},
       true,
       {"\xB1", "\xB0"},
       0},
      {"a drive whose root is missing keeps the current drive",
       "@echo off\r\ncls\r\necho Loading Q . . .\r\nq:\r\ncd \\\r\nplay",
       {{'q', "/nowhere"}},
       {"cls", "print Loading Q . . .\n", "print Invalid drive: Q: (/nowhere)\n", "run play in /"},
       false,
       {},
       0},
      {"cd with another drive changes that drive's directory only",
       "cd d:\\games\r\nc:\r\nd:\r\ncd x\r\ncd ..\\..\\games\\.\\x\r\nplay",
       {{'d', "/mnt/d"}},
       {"run play in /mnt/d/games/x"},
       false,
       {},
       0},
      {"the start folder is C's directory when it lies below C's root",
       "@echo off\r\ncls\r\necho Loading Here . . .\r\nc:\r\ncd sub\r\nls",
       {{'c', "/"}},
       {"cls", "print Loading Here . . .\n", "run ls in /home/ann/menu/sub"},
       false,
       {},
       0},
      {"a start folder outside C's root leaves C at its root",
       "@echo off\r\ncls\r\necho Loading Bin . . .\r\nc:\r\ncd bin\r\nls",
       {{'c', "/srv/c"}},
       {"cls", "print Loading Bin . . .\n", "run ls in /srv/c/bin"},
       false,
       {},
       0},
      {"only the sixth line reaches the shell; others are reported and skipped",
       "@echo off\r\nrm -rf /\r\necho Loading $(reboot) . . .\r\nc:\r\ncd \\My Documents\r\n"
       "printf hi > f\r\nreboot\r\nm ",
       {},
       {"print m: skipped a line that is not part of a launch script: rm -rf /\n",
        "print Loading $(reboot) . . .\n", "run printf hi > f in /My Documents",
        "print m: skipped a line that is not part of a launch script: reboot\n"},
       true,
       {},
       0},
      {"a sixth line that is cls only clears the screen",
       "@echo off\r\ncls\r\necho Loading C . . .\r\nc:\r\ncd \\\r\n CLS ",
       {},
       {"cls", "print Loading C . . .\n", "cls"},
       false,
       {},
       0},
      {"the call of m ends the script",
       "@echo off\r\ncls\r\necho Loading M . . .\r\nc:\r\ncd \\\r\ntrue\r\nm \xB3 \xAF\r\n"
       "echo never",
       {},
       {"cls", "print Loading M . . .\n", "run true in /"},
       true,
       {"\xB3", "\xAF"},
       0},
      {"the line after the command may carry arguments typed into the menu",
       "@echo off\r\ncls\r\necho Loading V . . .\r\nc:\r\ncd \\home\\ann\r\nvi notes.txt\r\n"
       "pause\r\nc:\r\ncd \\home\\ann\\menu\r\nm \xB0 \xB0\r\n",
       {},
       {"cls", "print Loading V . . .\n", "run vi notes.txt in /home/ann",
        "print Press any key to continue . . .", "key", "print \n"},
       true,
       {"\xB0", "\xB0"},
       0},
  };
  for (const ScriptCase& c : cases) {
    FakeSystem system(kFolders);
    std::map<char, std::string> roots = c.roots;
    ScriptInterpreter interpreter(
        system,
        [roots](char drive) {
          auto found = roots.find(drive);
          return found == roots.end() ? std::string("/") : found->second;
        },
        "/home/ann/menu");
    ScriptOutcome outcome = interpreter.run(parse_script(c.script));
    EXPECT_EQ(system.log, c.log) << c.name;
    EXPECT_EQ(outcome.call_menu, c.call_menu) << c.name;
    EXPECT_EQ(outcome.positions, c.positions) << c.name;
    EXPECT_EQ(outcome.status, c.status) << c.name;
  }
}

TEST(ScriptInterpreter, EndsWithTheStatusOfTheCommandLine) {
  FakeSystem system(kFolders);
  system.status = 3;
  ScriptInterpreter interpreter(system, nullptr, "/");
  ScriptOutcome outcome = interpreter.run(
      parse_script("@echo off\r\ncls\r\necho Loading F . . .\r\nc:\r\ncd \\\r\nfalse\r\npause"));
  EXPECT_FALSE(outcome.call_menu);
  EXPECT_EQ(outcome.status, 3);
}

// The real effects, without a terminal: the command line runs through the
// shell in the directory the script went to.
class TerminalSystemTest : public test::TempDirTest {};

TEST_F(TerminalSystemTest, CommandLinesRunThroughTheShellInTheScriptsDirectory) {
  std::string here = std::filesystem::current_path().string();
  std::filesystem::create_directory("sub dir");
  TerminalSystem system;
  ScriptInterpreter interpreter(system, nullptr, here);
  std::string script = "@echo off\r\necho.\r\necho Loading T . . .\r\nc:\r\ncd " +
                       std::string(here + "/sub dir") + "\r\nprintf hi > f; exit 4";
  ScriptOutcome outcome = interpreter.run(parse_script(script));
  EXPECT_EQ(outcome.status, 4);
  std::ifstream written(here + "/sub dir/f");
  std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "hi");
}

TEST_F(TerminalSystemTest, StatusesOfProgramsAsAShellReportsThem) {
  struct Case {
    std::string command;
    int status;
  };
  const Case cases[] = {
      {"true", 0},
      {"exit 7", 7},
      {"kill -TERM $$", 128 + 15},
      {"no-such-program-anywhere 2>/dev/null", 127},
  };
  TerminalSystem system;
  for (const Case& c : cases) EXPECT_EQ(system.run_command(c.command), c.status) << c.command;
  EXPECT_EQ(run_program("/no/such/velmarix", {}), 127);
}

}  // namespace
}  // namespace vx
