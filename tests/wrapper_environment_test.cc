// The wrapper's surroundings: the menu folder, the display kind, quoting for
// the start hint, and the sample data file of the set-up program.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "launch/launch_script.h"
#include "store/store.h"
#include "wrapper/environment.h"
#include "wrapper/sample_menus.h"
#include "wrapper/script.h"

namespace vx {
namespace {

Getenv fake_environment(std::map<std::string, std::string> values) {
  return [values](const char* name) -> const char* {
    static std::string value;
    auto found = values.find(name);
    if (found == values.end()) return nullptr;
    value = found->second;
    return value.c_str();
  };
}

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
  EXPECT_EQ(absolute_path("menus", "/home/ann"), "/home/ann/menus");
  EXPECT_EQ(absolute_path("/m", "/home/ann"), "/m");
  EXPECT_EQ(absolute_path("m", "/"), "/m");
}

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
      {false, {{"TERM", "odd"}}, -1, false},
  };
  for (const Case& c : cases) {
    int colours = c.colours;
    EXPECT_EQ(monochrome_display(c.option, fake_environment(c.environment),
                                 [colours] { return colours; }),
              c.mono);
  }
}

TEST(ShellQuote, QuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(shell_quote("/home/ann/menus"), "/home/ann/menus");
  EXPECT_EQ(shell_quote("/tmp/my menus"), "'/tmp/my menus'");
  EXPECT_EQ(shell_quote("it's"), "'it'\\''s'");
  EXPECT_EQ(shell_quote(""), "''");
}

TEST(SampleStore, MenusFitTheirFieldsAndSurviveTheDataFile) {
  MenuStore store = sample_store("/home/ann", [](const std::string&) { return true; });
  ASSERT_EQ(store.menu_count, 3);
  EXPECT_STREQ(store.menus[0].name, "Editors");
  EXPECT_STREQ(store.menus[1].name, "System");
  EXPECT_STREQ(store.menus[2].name, "Shell");
  for (int m = 0; m < store.menu_count; ++m) {
    ASSERT_GT(store.menus[m].item_count, 0) << m;
    for (int i = 0; i < store.menus[m].item_count; ++i) {
      const ProgramEntry& entry = store.items[m][i];
      EXPECT_TRUE(named(entry.name));
      EXPECT_STREQ(entry.drive, "c");
      EXPECT_TRUE(returns_to_menu(entry)) << entry.name;
      EXPECT_TRUE(named(entry.execute)) << entry.name;
      // Every sample reaches the shell as the script's command line.
      Bytes script = launch_script_bytes(entry, "notes.txt", {'c', "menu"}, false,
                                         static_cast<std::int8_t>(m), static_cast<std::int8_t>(i));
      std::vector<ScriptLine> lines = parse_script(std::string(script.begin(), script.end()));
      ASSERT_GE(lines.size(), 6u);
      EXPECT_EQ(lines[5].kind, LineKind::command);
      std::string expected = entry.execute;
      if (flag_yes(entry.arguments)) expected += " notes.txt";
      EXPECT_EQ(lines[5].text, expected);
      EXPECT_EQ(lines.back().kind, LineKind::call_menu);
    }
  }
  EXPECT_STREQ(store.items[0][0].directory, "home\\ann");
  EXPECT_STREQ(store.items[1][0].directory, "");

  MenuStore read_back = default_store(kMonoDefaults);
  decode_store(read_back, collapse_newlines(expand_newlines(encode_store(store))));
  EXPECT_EQ(encode_store(read_back), encode_store(store));
}

TEST(SampleStore, EditorsThatAreMissingAreLeftOutAndLongHomesGiveTheRoot) {
  std::string long_home = "/home/" + std::string(40, 'a');
  MenuStore store = sample_store(long_home, [](const std::string&) { return false; });
  ASSERT_EQ(store.menus[0].item_count, 1);
  EXPECT_STREQ(store.items[0][0].execute, "${VISUAL:-${EDITOR:-vi}}");
  EXPECT_STREQ(store.items[0][0].directory, "");
}

}  // namespace
}  // namespace vx
