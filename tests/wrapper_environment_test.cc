// The wrapper's surroundings: the command line, the menu folder, where the
// session folder goes, the display kind, PATH, quoting for the start hint,
// the variables m sets for the menu, and the sample data file of the set-up
// program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "environment_fixture.h"
#include "menu_fixture.h"
#include "protocol/launch_protocol.h"
#include "store/codec.h"
#include "wrapper/arguments.h"
#include "wrapper/environment.h"
#include "wrapper/kiosk.h"
#include "wrapper/menu_environment.h"
#include "wrapper/program_paths.h"
#include "wrapper/sample_menus.h"
#include "wrapper/script.h"
#include "wrapper/session.h"

namespace vx {
namespace {

using test::fake_environment;

// vxsetup's command line: two flags and at most one folder.
struct SetupLine {
  // Stays false unless the flag is among the words, since read_command_line gets only its address.
  bool sample = false;
  bool mono = false;
  std::vector<std::string> folders;
  // Holds what stopped the reading: a wish for help, or an error text that is empty when all went
  // well.
  CommandLine line;
};

// The flag addresses and the callback both refer to the local `out`, so they hold only while this
// function runs. What was read before a deciding word stays in the result: "dir --help" gives help
// and the folder "dir".
SetupLine read_setup_line(const std::vector<std::string>& words) {
  SetupLine out;
  out.line = read_command_line(words, {{"--sample", &out.sample}, {"--mono", &out.mono}},
                               [&out](const std::string& word) -> std::string {
                                 // The callback's text is the error, and an empty one accepts the
                                 // word. The check comes before the push, so a refused word is not
                                 // kept: "a b" leaves only "a" in folders.
                                 if (!out.folders.empty()) return "only one folder, please";
                                 out.folders.push_back(word);
                                 return "";
                               });
  return out;
}

TEST(CommandLine, FlagsHelpOptionsEndAndPositionalsInOrder) {
  struct Case {
    std::vector<std::string> words;
    bool help;
    std::string error;
    bool sample, mono;
    std::vector<std::string> folders;
  };
  // A lone "-" and an empty word count as folders, not as options. A flag takes no value, so
  // "--mono=yes" is unknown as a whole and leaves mono false.
  const Case cases[] = {
      {{}, false, "", false, false, {}},
      {{"--mono"}, false, "", false, true, {}},
      {{"--sample", "dir", "--mono"}, false, "", true, true, {"dir"}},
      {{"--help"}, true, "", false, false, {}},
      {{"-h"}, true, "", false, false, {}},
      // The first word that asks for help or is wrong decides.
      {{"--help", "--bogus"}, true, "", false, false, {}},
      {{"--bogus", "--help"}, false, "unknown option --bogus", false, false, {}},
      {{"dir", "--help"}, true, "", false, false, {"dir"}},
      {{"a", "b", "--help"}, false, "only one folder, please", false, false, {"a"}},
      {{"-x"}, false, "unknown option -x", false, false, {}},
      {{"--mono=yes"}, false, "unknown option --mono=yes", false, false, {}},
      {{"-"}, false, "", false, false, {"-"}},
      {{""}, false, "", false, false, {""}},
      // After "--" every word is positional, "--" too.
      {{"--", "--help"}, false, "", false, false, {"--help"}},
      {{"--", "--mono"}, false, "", false, false, {"--mono"}},
      {{"--", "--"}, false, "", false, false, {"--"}},
      {{"--", "-x", "--sample"}, false, "only one folder, please", false, false, {"-x"}},
  };
  for (const Case& c : cases) {
    SetupLine got = read_setup_line(c.words);
    std::string words = testing::PrintToString(c.words);
    EXPECT_EQ(got.line.help, c.help) << words;
    EXPECT_EQ(got.line.error, c.error) << words;
    EXPECT_EQ(got.sample, c.sample) << words;
    EXPECT_EQ(got.mono, c.mono) << words;
    EXPECT_EQ(got.folders, c.folders) << words;
  }
}

// The status tells the caller whether to go on: nothing means continue, 0 means help was printed,
// 2 a usage error. The first word is the program's own name, so "vxsetup" alone has nothing to
// read and prints nothing.
TEST(CommandLine, HelpGoesToStdoutAndUsageErrorsToStderrWithAHint) {
  struct Case {
    std::vector<std::string> argv;
    std::optional<int> status;
    std::string out, err;
  };
  const Case cases[] = {
      {{"vxsetup", "dir"}, std::nullopt, "", ""},
      {{"vxsetup", "-h"}, 0, "Usage: vxsetup\n", ""},
      {{"vxsetup", "--nope"}, 2, "", "vxsetup: unknown option --nope\nTry 'vxsetup --help'.\n"},
      {{"vxsetup"}, std::nullopt, "", ""},
  };
  for (const Case& c : cases) {
    // A copy, because argv needs writable characters and the case is const. It must not change
    // size once the pointers are taken, as they point into its strings.
    std::vector<std::string> storage = c.argv;
    std::vector<char*> argv;
    for (std::string& word : storage) argv.push_back(word.data());
    // Both streams are held back only around the call. They are given back before the first
    // EXPECT, so that a failure's own message is not swallowed.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::optional<int> status =
        handle_command_line(static_cast<int>(argv.size()), argv.data(), "vxsetup",
                            "Usage: vxsetup\n", {}, [](const std::string&) { return ""; });
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    std::string words = testing::PrintToString(c.argv);
    EXPECT_EQ(status, c.status) << words;
    EXPECT_EQ(out, c.out) << words;
    EXPECT_EQ(err, c.err) << words;
  }
}

// VELMARIX_HOME is taken as it stands, even when relative, while XDG_DATA_HOME counts only when
// absolute. An empty value is the same as an unset one. Slashes at the join are not doubled:
// "/data/" gives "/data/velmarix" and "/" gives "/velmarix".
TEST(MenuFolder, VelmarixHomeThenXdgDataHomeThenHome) {
  struct Case {
    std::map<std::string, std::string> environment;
    std::string folder;
  };
  const Case cases[] = {
      {{{"HOME", "/home/ann"}}, "/home/ann/.local/share/velmarix"},
      {{{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "/data/"}}, "/data/velmarix"},
      {{{"HOME", "/home/ann"}, {"XDG_DATA_HOME", ""}}, "/home/ann/.local/share/velmarix"},
      {{{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "relative"}}, "/home/ann/.local/share/velmarix"},
      {{{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "/"}}, "/velmarix"},
      {{{"HOME", "/home/ann"}, {"VELMARIX_HOME", "/m"}, {"XDG_DATA_HOME", "/d"}}, "/m"},
      {{{"HOME", "/home/ann"}, {"VELMARIX_HOME", ""}}, "/home/ann/.local/share/velmarix"},
      {{{"VELMARIX_HOME", "menus"}}, "menus"},
  };
  for (const Case& c : cases) EXPECT_EQ(menu_folder(fake_environment(c.environment)), c.folder);
  // A relative VELMARIX_HOME such as "menus" needs this step to become a full path. An absolute
  // path ignores the second argument, and a base of "/" adds no second slash.
  EXPECT_EQ(absolute_path("menus", "/home/ann"), "/home/ann/menus");
  EXPECT_EQ(absolute_path("/m", "/home/ann"), "/m");
  EXPECT_EQ(absolute_path("m", "/"), "/m");
}

class SessionBasesTest : public test::TempDirTest {};

// The session folder goes below the user's own runtime folder, never below
// one that another user could read or empty.
TEST_F(SessionBasesTest, TheRuntimeFolderOnlyWhenItIsTheUsersOwn) {
  std::filesystem::create_directory("run");
  std::ofstream("file") << "x";
  const std::string run = dir_.string() + "/run";
  // The owner is read from the folder itself, so the cases hold for whatever account runs them.
  // Passing owner + 1 then plays another user without a chown, which would need root.
  struct stat info;
  ASSERT_EQ(::stat(run.c_str(), &info), 0);
  const uid_t owner = info.st_uid;
  struct Case {
    const char* name;
    std::map<std::string, std::string> environment;
    uid_t user;
    std::vector<std::string> bases;
  };
  // The order is runtime folder, TMPDIR, /tmp. An unfit candidate is dropped and the rest still
  // follow, so there is always /tmp to fall back on here. Only the runtime folder is tied to its
  // owner: TMPDIR is kept for owner + 1 too, but must be absolute.
  const Case cases[] = {
      {"nothing set", {}, owner, {"/tmp"}},
      {"the user's runtime folder", {{"XDG_RUNTIME_DIR", run}}, owner, {run, "/tmp"}},
      {"another user's runtime folder", {{"XDG_RUNTIME_DIR", run}}, owner + 1, {"/tmp"}},
      {"a relative runtime folder", {{"XDG_RUNTIME_DIR", "run"}}, owner, {"/tmp"}},
      {"a missing runtime folder", {{"XDG_RUNTIME_DIR", run + "/gone"}}, owner, {"/tmp"}},
      {"a runtime file", {{"XDG_RUNTIME_DIR", dir_.string() + "/file"}}, owner, {"/tmp"}},
      {"TMPDIR", {{"TMPDIR", run}}, owner + 1, {run, "/tmp"}},
      {"a relative TMPDIR", {{"TMPDIR", "run"}}, owner, {"/tmp"}},
      {"both",
       {{"XDG_RUNTIME_DIR", run}, {"TMPDIR", "/var/tmp"}},
       owner,
       {run, "/var/tmp", "/tmp"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(session_folder_bases(fake_environment(c.environment), c.user), c.bases) << c.name;
  }
}

// One reason is enough for monochrome. The cases without a usable TERM claim 256 colours, to show
// that the count cannot outweigh it. An empty NO_COLOR does not count as set. Of the counts tried,
// 2 and -1 give monochrome and 8 gives colour.
TEST(MonochromeDisplay, OptionNoColorDumbTerminalsAndFewColours) {
  struct Case {
    bool option;
    std::map<std::string, std::string> environment;
    int colours;
    bool mono;
  };
  const Case cases[] = {
      {false, {{"TERM", "xterm-256color"}}, 256, false},
      {true, {{"TERM", "xterm-256color"}}, 256, true},
      {false, {{"TERM", "xterm-256color"}, {"NO_COLOR", "1"}}, 256, true},
      {false, {{"TERM", "xterm-256color"}, {"NO_COLOR", ""}}, 256, false},
      {false, {}, 256, true},
      {false, {{"TERM", ""}}, 256, true},
      {false, {{"TERM", "dumb"}}, 256, true},
      {false, {{"TERM", "vt100"}}, 2, true},
      {false, {{"TERM", "linux"}}, 8, false},
      // vt100 and xterm-mono give -1 (no colours), as does a terminal unknown
      // to terminfo: none can show the colour words.
      {false, {{"TERM", "vt100"}}, -1, true},
      {false, {{"TERM", "odd"}}, -1, true},
  };
  for (const Case& c : cases) {
    // The count is handed over as a function, so the case's number stands in for asking a real
    // terminal.
    int colours = c.colours;
    EXPECT_EQ(monochrome_display(c.option, fake_environment(c.environment),
                                 [colours] { return colours; }),
              c.mono);
  }
}

// What m hands every start of the menu: the data file, and a variable for
// each option that asks the menu for something; --accessible as well.
TEST(MenuEnvironment, TheDataFileAndAVariableForEachOption) {
  using Variables = std::vector<std::pair<std::string, std::string>>;
  // The lists are compared as vectors, so the order of the variables is checked along with their
  // values. Default options add nothing to the data file.
  EXPECT_EQ(menu_environment("/m/velmarix.dat", MenuOptions{}),
            (Variables{{"VELMARIX_DATA_FILE", "/m/velmarix.dat"}}));
  EXPECT_EQ(menu_environment("/m/velmarix.dat", MenuOptions{.accessible = true}),
            (Variables{{"VELMARIX_DATA_FILE", "/m/velmarix.dat"}, {"VELMARIX_ACCESSIBLE", "1"}}));
  // The values go to the members by position, so a member added among these four would shift them.
  // The mouse variable is the odd one: its option sets "0", where the others set "1".
  EXPECT_EQ(menu_environment("d", MenuOptions{true, true, true, true}),
            (Variables{{"VELMARIX_DATA_FILE", "d"},
                       {"VELMARIX_KIOSK", "1"},
                       {"VELMARIX_ASCII", "1"},
                       {"VELMARIX_MOUSE", "0"},
                       {"VELMARIX_ACCESSIBLE", "1"}}));
}

// The text is split at colons, then each part loses its trailing slashes: "/opt/vx/::/usr/bin//"
// gives "/opt/vx/", an empty part that is dropped, and "/usr/bin//". The root folder keeps its
// only slash, or it would turn into an empty entry.
TEST(PathFolders, InOrderWithoutTrailingSlashesOrEmptyEntries) {
  struct Case {
    const char* path;
    std::vector<std::string> folders;
  };
  const Case cases[] = {
      {"/usr/bin:/bin", {"/usr/bin", "/bin"}},
      {"/opt/vx/::/usr/bin//", {"/opt/vx", "/usr/bin"}},
      {":/a:", {"/a"}},
      {"/", {"/"}},
      {"", {}},
      {nullptr, {}},
  };
  for (const Case& c : cases) {
    // A null path is shown as "(unset)" to tell it from the empty string, which gives the same
    // empty list.
    EXPECT_EQ(path_folders(c.path), c.folders) << (c.path != nullptr ? c.path : "(unset)");
  }
  // Folders are compared whole, after the trailing slash is gone: "/opt/vx/" in PATH matches
  // "/opt/vx", but "/opt" does not match as its beginning.
  Getenv environment = fake_environment({{"PATH", "/usr/bin:/opt/vx/"}});
  EXPECT_TRUE(folder_on_path("/opt/vx", environment));
  EXPECT_FALSE(folder_on_path("/opt", environment));
  EXPECT_FALSE(folder_on_path("/opt/vx", fake_environment({})));
}

class ProgramOnPathTest : public test::TempDirTest {};

TEST_F(ProgramOnPathTest, OnlyExecutableFilesInThePathFoldersCount) {
  // A folder normally has execute bits too, so a test of the mode alone would take "folder-tool"
  // for a program.
  std::filesystem::create_directories("bin/folder-tool");
  write_bytes("bin/tool", {});
  write_bytes("bin/data", {});
  ::chmod("bin/tool", 0755);
  ::chmod("bin/data", 0644);
  // An empty entry is not the working folder here.
  write_bytes("here", {});
  ::chmod("here", 0755);
  const std::string folder = dir_.string() + "/bin/";
  // The search has to get past an empty entry and a folder that does not exist before it reaches
  // the one that holds the tool.
  const std::string path = ":/no/such/folder:" + folder;
  EXPECT_TRUE(program_on_path("tool", path.c_str()));
  EXPECT_FALSE(program_on_path("data", path.c_str()));
  EXPECT_FALSE(program_on_path("folder-tool", path.c_str()));
  EXPECT_FALSE(program_on_path("missing", path.c_str()));
  EXPECT_FALSE(program_on_path("here", path.c_str()));
  EXPECT_FALSE(program_on_path("tool", nullptr));
}

// Nothing can be escaped inside single quotes, so a quote in the text closes them, adds \' and
// opens them again: it's becomes 'it'\''s'. The empty string needs its quotes, or the word would
// vanish from the command line.
TEST(ShellQuote, QuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(shell_quote("/home/ann/menus"), "/home/ann/menus");
  EXPECT_EQ(shell_quote("/tmp/my menus"), "'/tmp/my menus'");
  EXPECT_EQ(shell_quote("it's"), "'it'\\''s'");
  EXPECT_EQ(shell_quote(""), "''");
}

// Both sample stores: every entry launches through a script of the menu's
// form, and none carries the folder of whoever made it.
TEST(SampleStore, MenusFitTheirFieldsAndSurviveTheDataFile) {
  // The function answers whether a program is installed. Saying yes to each gives the fullest
  // sample.
  const MenuStore personal = sample_store([](const std::string&) { return true; });
  ASSERT_EQ(personal.menu_count, 3);
  EXPECT_STREQ(personal.menus[0].name, "Editors");
  EXPECT_STREQ(personal.menus[1].name, "System");
  EXPECT_STREQ(personal.menus[2].name, "Shell");
  const MenuStore system = system_sample_store();
  ASSERT_EQ(system.menu_count, 1);
  EXPECT_STREQ(system.menus[0].name, "System");
  for (const MenuStore* store : {&personal, &system}) {
    for (int m = 0; m < store->menu_count; ++m) {
      ASSERT_GT(store->menus[m].item_count, 0) << m;
      for (int i = 0; i < store->menus[m].item_count; ++i) {
        const ProgramEntry& entry = store->items[m][i];
        EXPECT_TRUE(named(entry.name));
        EXPECT_STREQ(entry.drive, "c");
        EXPECT_STREQ(entry.directory, "") << entry.name;
        EXPECT_TRUE(returns_to_menu(entry)) << entry.name;
        EXPECT_TRUE(named(entry.execute)) << entry.name;
        // Every sample reaches the shell as the script's command line.
        Bytes script =
            launch_script_bytes(entry, "notes.txt", {'c', "menu"}, false,
                                static_cast<std::int8_t>(m), static_cast<std::int8_t>(i));
        std::vector<ScriptLine> lines = parse_script(std::string(script.begin(), script.end()));
        // Guards the reads of lines[5] and lines.back() below. The entry's command is the sixth
        // line of the script, and the last line calls the menu again.
        ASSERT_GE(lines.size(), 6u);
        EXPECT_EQ(lines[5].kind, LineKind::command);
        // The typed argument is joined on with one blank, and only for entries whose arguments
        // flag says yes. For the others "notes.txt" must leave no trace.
        std::string expected = entry.execute;
        if (flag_yes(entry.arguments)) expected += " notes.txt";
        EXPECT_EQ(lines[5].text, expected);
        EXPECT_EQ(lines.back().kind, LineKind::call_menu);
      }
    }
    // The round trip goes the way of the data file: encode, expand newlines, collapse them,
    // decode. It starts from a default store, and the stores are compared by their encoded bytes,
    // so only what the encoding carries counts.
    MenuStore read_back = default_store(kMonoDefaults);
    decode_store(read_back, collapse_newlines(expand_newlines(encode_store(*store))));
    EXPECT_EQ(encode_store(read_back), encode_store(*store));
  }
  EXPECT_STREQ(personal.items[0][0].execute, "cd; nano");
}

// The shared sample serves kiosks: no program in it can start a shell.
TEST(SampleStore, TheSystemSampleHoldsNoShellEscape) {
  const MenuStore store = system_sample_store();
  // Compared with whole words, so "sh" inside a longer word is no match. The variable names are
  // listed because a command can reach an editor or a shell through them.
  const char* escapes[] = {"sh",    "bash", "SHELL", "EDITOR", "VISUAL", "vi",     "vim", "nano",
                           "emacs", "less", "more",  "man",    "mc",     "python", "perl"};
  for (int i = 0; i < store.menus[0].item_count; ++i) {
    const std::string command = store.items[0][i].execute;
    std::string word;
    // The added blank ends the last word, which would otherwise never be compared. Splitting at
    // all but letters, digits and "_" also finds names inside expansions: "${EDITOR:-vi}" yields
    // EDITOR and vi, with empty words between that match nothing.
    for (char c : command + " ") {
      if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
        word += c;
        continue;
      }
      for (const char* escape : escapes) EXPECT_NE(word, escape) << command;
      word.clear();
    }
    // True only for commands that begin with "top"; such a command must then be exactly "top -s",
    // with nothing after it.
    if (command.rfind("top", 0) == 0) {
      EXPECT_EQ(command, "top -s");  // its secure mode
    }
    // An argument is appended to the command's text in the script, so an entry that asks for one
    // would let the user add to a shell line.
    EXPECT_FALSE(flag_yes(store.items[0][i].arguments)) << command;
  }
}

TEST(SampleStore, EditorsThatAreMissingAreLeftOut) {
  MenuStore store = sample_store([](const std::string&) { return false; });
  // With no editor found, one entry is still there, so the menu is not empty. Its command leaves
  // the choice to the shell: VISUAL, else EDITOR, else vi, where an empty variable counts as
  // unset.
  ASSERT_EQ(store.menus[0].item_count, 1);
  EXPECT_STREQ(store.items[0][0].execute, "cd; ${VISUAL:-${EDITOR:-vi}}");
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// A kiosk keeps only names it knows, and none whose value a client could
// make name a file to load; the account's own values and the safe settings
// are added, whatever came in.
TEST(KioskEnvironment, KeepsOnlyWhatNoClientCanTurnIntoAFile) {
  // TERM comes twice, and the first value is the one kept. A word without "=" is dropped. LC_ALL
  // goes because its value is a path, while LC_TIME and LANG, with plain locale names, stay.
  const std::vector<std::string> current = {
      "TERM=xterm",
      "LANG=de_DE.UTF-8",
      "LC_ALL=/home/x/locale",
      "LC_TIME=C",
      "TZ=:Europe/Prague",
      "DISPLAY=:0",
      "MAIL=/var/mail/kiosk",
      "PATH=/home/x/bin",
      "HOME=/home/x",
      "USER=root",
      "SHELL=/bin/bash",
      "EDITOR=vi",
      "VISUAL=vi",
      "PAGER=more",
      "LESSOPEN=|sh %s",
      "TERMINFO=/home/x",
      "VELMARIX_HOME=/x",
      "LD_PRELOAD=/x/a.so",
      "TERM=vt100",
      "noequals",
  };
  // Order matters in this comparison: first the kept variables as they came in, then the fixed
  // ones. USER, HOME, PATH, SHELL and PAGER came in with other values, and each appears once, with
  // the value set here.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"TERM", "xterm"},
      {"LANG", "de_DE.UTF-8"},
      {"LC_TIME", "C"},
      {"TZ", ":Europe/Prague"},
      {"DISPLAY", ":0"},
      {"MAIL", "/var/mail/kiosk"},
      {"USER", "kiosk"},
      {"LOGNAME", "kiosk"},
      {"HOME", "/srv/kiosk-home"},
      {"PATH", "/usr/local/bin:/usr/bin:/bin"},
      {"SHELL", "/usr/sbin/nologin"},
      {"LESSSECURE", "1"},
      {"PAGER", "less"},
  };
  EXPECT_EQ(kiosk_environment(current, "kiosk", "/srv/kiosk-home"), expected);

  // A time zone named by a file of the client's is no zone of the system's.
  for (const char* zone : {"TZ=/home/x/zone", "TZ=:/home/x/zone", "TZ=:../../home/x/zone"}) {
    // The three forms are an absolute path, the same after a colon, and a relative one that climbs
    // out with "..". "Europe/Prague" above has a slash as well, so a slash alone does not rule a
    // zone out. Only TZ is looked for, since the fixed variables are in the list anyway.
    const auto kept = kiosk_environment({zone}, "k", "/h");
    EXPECT_TRUE(std::none_of(kept.begin(), kept.end(), [](const auto& pair) {
      return pair.first == "TZ";
    })) << zone;
  }
}

}  // namespace
}  // namespace vx
