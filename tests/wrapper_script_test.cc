// The wrapper's launch-script interpreter: line forms, the drive map, the
// command line known by its position, a command kept from running where its
// folder is missing, failures reported, and the return call with and
// without position bytes. The effects are recorded by a fake system.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "menu_fixture.h"
#include "wrapper/script.h"
#include "wrapper/terminal_system.h"

namespace vx {
namespace {

// Every case passes false as the second argument and none comes out as LineKind::command: read
// that way, text outside the known forms, such as "rm -rf /tmp/x", is unknown. The command kind
// depends on a line's place in the script, which parse_script knows.
TEST(ParseLine, EachFormOfTheMenuLinesIsRecognised) {
  struct Case {
    std::string line;
    LineKind kind;
    // What the line carries after its keyword: the words to print, or the path of a cd with its
    // backslashes and blanks kept and any drive prefix taken off. For an unknown line it is the
    // whole line, so that it can be reported.
    std::string text;
    // Lower case whatever the script wrote, so "D:" gives 'd', and 0 when the line names no drive.
    // "CD d:\games" fills both this and the text.
    char drive;
    std::vector<std::string> arguments;
  };
  // Keywords match in either case but must stand as whole words: "more" is not a call of m with
  // "ore", and "cls && rm x" is not a cls with something after it. "cd\tmp" is the exception,
  // since a backslash may follow cd without a blank. Blanks inside and at the end of an echo text
  // survive, while "m " and "m" both give an empty argument list.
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
      // An empty drive field: no drive change at all.
      {":", LineKind::nothing, "", 0, {}},
      // Not a letter: a drive line all the same, which cannot be selected.
      {"1:", LineKind::select_drive, "", '1', {}},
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

// The position counts from one and takes in all lines, even those that do nothing, such as "@echo
// off". Dropping or adding a line before the command would therefore turn another line into the
// command.
TEST(ParseScript, TheSixthLineIsTheCommandWhateverItSays) {
  // Lines five and six are both cd lines, so their text cannot explain the difference: "cd \" at
  // index 4 stays a change of directory, and "cd \tmp" at index 5 becomes the command with its
  // text untouched. The last line has no CR LF and still counts, which makes seven.
  std::vector<ScriptLine> lines =
      parse_script("@echo off\r\ncls\r\necho Loading X . . .\r\nc:\r\ncd \\\r\ncd \\tmp\r\nm ");
  // An assertion that ends the test, because the checks below index up to lines[6].
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[4].kind, LineKind::change_dir);
  EXPECT_EQ(lines[5].kind, LineKind::command);
  EXPECT_EQ(lines[5].text, "cd \\tmp");
  EXPECT_EQ(lines[6].kind, LineKind::call_menu);
}

// Records every effect as one line of text.
class FakeSystem : public System {
 public:
  // Paths are compared as exact strings, so the interpreter has to hand over a finished form:
  // "/UTIL/EDIT/" with a trailing slash would count as missing.
  explicit FakeSystem(std::set<std::string> folders) : folders_(std::move(folders)) {}

  // The current folder is part of the entry, so one comparison of the log shows both what ran and
  // where.
  CommandEnd run_command(const std::string& command_line) override {
    log.push_back("run " + command_line + " in " + cwd_);
    return end;
  }
  // Nothing is logged here. A successful change shows in the next "run" entry, and a failed one
  // leaves cwd_ as it was, as a real chdir would.
  bool change_directory(const std::string& path) override {
    if (folders_.count(path) == 0) return false;
    cwd_ = path;
    return true;
  }
  void clear_screen() override { log.push_back("cls"); }
  void print(const std::string& text) override { log.push_back("print " + text); }
  // Differs from print by the newline in the log. That is how the tests tell the key prompt, which
  // leaves the cursor on its line, from the messages.
  void print_line(const std::string& text) override { log.push_back("print " + text + "\n"); }
  bool wait_key() override {
    log.push_back("key");
    return true;
  }

  std::vector<std::string> log;
  // What run_command returns; a test sets it before the script runs. The table of scripts below
  // leaves it alone and expects status 0 after a command, so its default has to mean success.
  CommandEnd end;

 private:
  std::set<std::string> folders_;
  // Stands until the first successful change of directory. No expected log holds it, so a command
  // run before any folder was entered fails its case.
  std::string cwd_ = "(start)";
};

struct ScriptCase {
  const char* name;
  std::string script;
  std::map<char, std::string> roots;  // others are "/"
  std::vector<std::string> log;
  bool call_menu;
  // The bytes given to the m line, one string each; empty when that line has none.
  std::vector<std::string> positions;
  // The command's own status, or 1 when it was kept from running. A cd that fails after the
  // command does not alter it.
  int status;
};

// "/no/such", "/no", "/gone" and "/nowhere" are left out on purpose: the cases on missing folders
// rely on it. "/mnt/d" has no trailing slash although one case maps D to "/mnt/d/", so the join
// has to yield a single slash.
const std::set<std::string> kFolders = {
    "/",          "/home",         "/home/ann",          "/home/ann/menu", "/UTIL",
    "/UTIL/EDIT", "/mnt/d",        "/mnt/d/games",       "/mnt/d/games/x", "/srv/c",
    "/srv/c/bin", "/My Documents", "/home/ann/menu/sub",
};

// A refusal lasts until the command line is reached: after "1:" or "q:" fails, the "cd \" that
// follows adds no message, yet the command still does not run. Only the drive and cd lines before
// the command can refuse it; the same failure on the way back to the menu prints a shorter
// message, waits for no key, and the menu is still called.
TEST(ScriptInterpreter, CarriesOutScriptsAsTheMenuWritesThem) {
  // Each drive keeps its own directory. In the case of cd with another drive, "cd d:\games" puts D
  // in /mnt/d/games, "c:" and "d:" switch away and back, and "cd x" then gives /mnt/d/games/x.
  // From there "..\..\games\.\x" climbs to /mnt/d and comes down to /mnt/d/games/x again. The
  // start folder works the same way for C: with root "/", "cd sub" leads from /home/ann/menu to
  // its sub; with root /srv/c, the start folder lies outside, so "cd bin" gives /srv/c/bin.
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
      {"a missing directory keeps the command from running; the menu still comes back",
       "@echo off\r\ncls\r\necho Loading Gone . . .\r\nc:\r\ncd \\no\\such\r\nls\r\nc:\r\n"
       "cd \\home\\ann\\menu\r\nm \xB0 \xB1",
       {},
       {"cls", "print Loading Gone . . .\n",
        "print Invalid directory: \\no\\such (/no/such); the command was not run.\n",
        "print Press any key to continue . . .", "key", "print \n"},
       true,
       {"\xB0", "\xB1"},
       1},
      {"a refused command in an entry that pauses waits once, at the pause",
       "@echo off\r\ncls\r\necho Loading Gone . . .\r\nc:\r\ncd \\no\r\nls\r\npause\r\nc:\r\n"
       "cd \\home\\ann\\menu\r\nm ",
       {},
       {"cls", "print Loading Gone . . .\n",
        "print Invalid directory: \\no (/no); the command was not run.\n",
        "print Press any key to continue . . .", "key", "print \n"},
       true,
       {},
       1},
      {"a return line that fails after the command says nothing of the command",
       "@echo off\r\ncls\r\necho Loading Back . . .\r\nc:\r\ncd \\UTIL\r\nedit\r\nc:\r\n"
       "cd \\gone\r\nm ",
       {},
       {"cls", "print Loading Back . . .\n", "run edit in /UTIL",
        "print Invalid directory: \\gone (/gone)\n"},
       true,
       {},
       0},
      {"an empty drive field changes no drive and prints nothing",
       "@echo off\r\ncls\r\necho Loading Here . . .\r\n:\r\ncd \\UTIL\\EDIT\r\nedit\r\nc:\r\n"
       "cd \\home\\ann\\menu\r\nm ",
       {},
       {"cls", "print Loading Here . . .\n", "run edit in /UTIL/EDIT"},
       true,
       {},
       0},
      {"a drive that is not a letter keeps the command from running",
       "@echo off\r\ncls\r\necho Loading One . . .\r\n1:\r\ncd \\\r\nls",
       {},
       {"cls", "print Loading One . . .\n", "print Invalid drive: 1:; the command was not run.\n",
        "print Press any key to continue . . .", "key", "print \n"},
       false,
       {},
       1},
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
      {"a drive whose root is missing keeps the command from running",
       "@echo off\r\ncls\r\necho Loading Q . . .\r\nq:\r\ncd \\\r\nplay",
       {{'q', "/nowhere"}},
       {"cls", "print Loading Q . . .\n",
        "print Invalid drive: Q: (/nowhere); the command was not run.\n",
        "print Press any key to continue . . .", "key", "print \n"},
       false,
       {},
       1},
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
    // A new system and interpreter for each case, so that no log, current folder or drive
    // directory carries over.
    FakeSystem system(kFolders);
    std::map<char, std::string> roots = c.roots;
    // The function answers for any drive and gives "/" for one the case does not map. It holds its
    // own copy of the map.
    ScriptInterpreter interpreter(
        system,
        [roots](char drive) {
          auto found = roots.find(drive);
          return found == roots.end() ? std::string("/") : found->second;
        },
        "/home/ann/menu");
    ScriptOutcome outcome = interpreter.run(parse_script(c.script));
    // The whole log is compared, so an extra message, a second wait or a changed order fails as
    // surely as a missing effect.
    EXPECT_EQ(system.log, c.log) << c.name;
    EXPECT_EQ(outcome.call_menu, c.call_menu) << c.name;
    EXPECT_EQ(outcome.positions, c.positions) << c.name;
    EXPECT_EQ(outcome.status, c.status) << c.name;
  }
}

// How the command ended decides what m says and whether it waits: a failure
// in an entry that does not pause is told and waits for a key; in one that
// pauses, the pause shows it.
TEST(ScriptInterpreter, FailuresAreToldAndWaitedOnUnlessTheEntryPauses) {
  // Six lines, which makes prog the command. What follows starts at line seven, either with
  // "pause" or directly with the way back.
  const std::string head = "@echo off\r\ncls\r\necho Loading F . . .\r\nc:\r\ncd \\\r\nprog\r\n";
  const std::string back = "c:\r\ncd \\home\\ann\\menu\r\nm ";
  const std::vector<std::string> shown = {"cls", "print Loading F . . .\n", "run prog in /"};
  // What any wait for a key leaves in the log: the prompt, the key, then the end of the prompt's
  // line. A pause line and a wait after a failure look alike, so one constant serves both.
  const std::vector<std::string> pause = {"print Press any key to continue . . .", "key",
                                          "print \n"};
  struct Case {
    const char* name;
    CommandEnd end;
    bool pauses;
    std::string message;  // "" when nothing is said
    int status;
  };
  // The pairs are exit status and signal, at most one of them nonzero. A signal becomes a status
  // the way shells do it, 128 plus its number: 9 gives 137 and 2 gives 130. Entries that pause
  // expect no message, but their status is the same.
  const Case cases[] = {
      {"success", {0, 0}, false, "", 0},
      {"a status", {3, 0}, false, "m: the command ended with status 3.", 3},
      {"not found", {127, 0}, false, "m: the command was not found (status 127).", 127},
      {"a signal", {0, 9}, false, "m: the command was ended by signal 9 (Killed).", 137},
      {"Ctrl-C", {0, 2}, false, "m: the command was ended by signal 2 (Interrupt).", 130},
      {"a status in an entry that pauses", {3, 0}, true, "", 3},
      {"a signal in an entry that pauses", {0, 9}, true, "", 137},
  };
  for (const Case& c : cases) {
    FakeSystem system(kFolders);
    system.end = c.end;
    // Without a function for the roots, drive C is at "/", as "run prog in /" in the expected log
    // requires.
    ScriptInterpreter interpreter(system, nullptr, "/home/ann/menu");
    ScriptOutcome outcome =
        interpreter.run(parse_script(head + (c.pauses ? "pause\r\n" : "") + back));
    std::vector<std::string> expected = shown;
    if (!c.message.empty()) expected.push_back("print " + c.message + "\n");
    // The wait is added once, whichever reason applies: a failure that was told, or the entry's
    // own pause. Success without a pause adds nothing.
    if (!c.message.empty() || c.pauses) expected.insert(expected.end(), pause.begin(), pause.end());
    EXPECT_EQ(system.log, expected) << c.name;
    EXPECT_EQ(outcome.status, c.status) << c.name;
    // The raw signal is kept beside the combined status, so 137 from signal 9 can still be told
    // from a program that exits with 137.
    EXPECT_EQ(outcome.command_end.signal, c.end.signal) << c.name;
    EXPECT_FALSE(outcome.command_refused) << c.name;
    EXPECT_TRUE(outcome.call_menu) << c.name;
  }
}

// The real effects, without a terminal: the command line runs through the
// shell in the directory the script went to.
class TerminalSystemTest : public test::TempDirTest {};

TEST_F(TerminalSystemTest, CommandLinesRunThroughTheShellInTheScriptsDirectory) {
  // An absolute path, so that the file can be found afterwards even if the script has moved this
  // process to another folder.
  std::string here = std::filesystem::current_path().string();
  // The blank checks that cd takes the rest of its line as one path, without quotes.
  std::filesystem::create_directory("sub dir");
  TerminalState terminal;
  TerminalSystem system(terminal, true, false);
  ScriptInterpreter interpreter(system, nullptr, here);
  // "echo." fills the second place, where the menu writes cls: the test's screen is not cleared,
  // and the printf line is still the sixth. Its redirection and semicolon need a shell to work.
  std::string script = "@echo off\r\necho.\r\necho Loading T . . .\r\nc:\r\ncd " +
                       std::string(here + "/sub dir") + "\r\nprintf hi > f; exit 4";
  ScriptOutcome outcome = interpreter.run(parse_script(script));
  EXPECT_EQ(outcome.status, 4);
  EXPECT_EQ(outcome.command_end.exit_status, 4);
  // The file was named without a folder, so finding it here shows where the shell ran.
  std::ifstream written(here + "/sub dir/f");
  std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "hi");
}

TEST_F(TerminalSystemTest, ExitStatusesAndSignalsAreToldApart) {
  struct Case {
    std::string command;
    int exit_status;
    int signal;
  };
  // In "kill -TERM $$" the shell ends itself, so the signal is 15 and the exit status stays 0;
  // "exit 143" gives the opposite pair. An unknown command is reported by the shell as 127, and
  // its message is sent to /dev/null.
  const Case cases[] = {
      {"true", 0, 0},
      {"exit 7", 7, 0},
      // A shell reports both as 143; m tells them apart.
      {"exit 143", 143, 0},
      {"kill -TERM $$", 0, 15},
      {"no-such-program-anywhere 2>/dev/null", 127, 0},
  };
  TerminalState terminal;
  TerminalSystem system(terminal, true, false);
  for (const Case& c : cases) {
    CommandEnd end = system.run_command(c.command);
    EXPECT_EQ(end.exit_status, c.exit_status) << c.command;
    EXPECT_EQ(end.signal, c.signal) << c.command;
  }
  // No shell is involved here: a program that cannot be started gives the same 127 that a shell
  // gives for an unknown command.
  EXPECT_EQ(run_program("/no/such/velmarix", {}).exit_status, 127);
}

// A command runs in a process group of its own, so that a signal it sends
// to its group (kill 0) or Ctrl-C meant for it never reaches m.
TEST_F(TerminalSystemTest, CommandsRunInAGroupOfTheirOwn) {
  TerminalState terminal;
  TerminalSystem system(terminal, true, true);
  // The shell compares its own process group with its parent's and exits with 0 when they differ.
  // Should ps be missing, both sides are empty and equal, so the test fails instead of passing by
  // accident.
  EXPECT_EQ(system.run_command("test \"$(ps -o pgid= -p $$)\" != \"$(ps -o pgid= -p $PPID)\"")
                .exit_status,
            0);
}

// The menu's data file and kiosk mode travel in the menu's environment
// alone; m's own, and so every launched program's, stays as it was.
TEST_F(TerminalSystemTest, EnvironmentOfOneProgramOnly) {
  ::unsetenv("VX_TEST_ONLY_THERE");
  ChildSetup setup;
  // The blank in the value shows that it arrives whole, not split into words.
  setup.environment = {{"VX_TEST_ONLY_THERE", "a b"}};
  EXPECT_EQ(
      run_program("/bin/sh", {"-c", "test \"$VX_TEST_ONLY_THERE\" = 'a b'"}, setup).exit_status, 0);
  // Checked after the child has run: a variable set in this process and inherited would have
  // satisfied the child just as well. The second child, started without the setup, confirms that
  // nothing was left behind.
  EXPECT_EQ(std::getenv("VX_TEST_ONLY_THERE"), nullptr);
  EXPECT_EQ(run_program("/bin/sh", {"-c", "test -z \"$VX_TEST_ONLY_THERE\""}).exit_status, 0);
}

// A program that stops (Ctrl-Z in a kiosk) is continued, so m never waits
// for ever on it. Should nobody continue it, its own watchdog kills it after
// ten seconds, and it ends by a signal instead of its exit.
TEST_F(TerminalSystemTest, AStoppedProgramIsContinued) {
  ChildSetup setup;
  setup.continue_stopped = true;
  // The background part is the watchdog; inside it $$ is still the main shell's process number, so
  // its kill hits the right process. The main shell stops itself and, once continued, ends the
  // watchdog and exits with 5. Killing $w can leave the sleep running for a while, and the
  // redirection keeps it from holding the test's output open.
  CommandEnd end = run_program(
      "/bin/sh",
      {"-c", "(sleep 10; kill -9 $$) >/dev/null 2>&1 & w=$!; kill -STOP $$; kill $w; exit 5"},
      setup);
  EXPECT_EQ(end.exit_status, 5);
  // Had the watchdog ended the program, this would be 9 and the exit status would not be 5.
  EXPECT_EQ(end.signal, 0);
}

}  // namespace
}  // namespace vx
