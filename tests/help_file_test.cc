// The help lines' file beside the data file: its form, the trust rule, and
// a session that writes it only when the lines change and never over
// another's.
#include "store/help_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "menu_fixture.h"
#include "store/codec.h"
#include "store/data_file.h"

namespace vx {
namespace {

using test::add_menu;
using test::file_of;
using test::menus;

std::string text_of(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Games twice, the second with two entries named Chess; Tools.
const MenuStore kTwins = menus(
    {{"Games", {"Chess"}}, {"Games", {"Go", "Chess", "Chess"}}, {"Tools", {"Top", "Vi \"q\" \\"}}});

// The form, by one example that holds every case: a menu's line, twin
// menus and twin entries, a quote and a backslash, a byte of code page 437
// beyond ASCII; items without a line are left out.
TEST(HelpFileForm, WrittenAndReadBack) {
  HelpLines help;
  help.menus[0] = "The first Games";
  help.menus[1] = "The second Games";
  help.entries[1][2] = "The second Chess of the second Games";
  help.entries[1][1] = "The first";
  help.entries[2][1] = "Says \"q\" \\ and \x81";
  const std::string text = help_file_text(kTwins, help);
  EXPECT_EQ(
      text,
      "# velmarix.ini: what velmarix.dat has no room for; see velmarix.dat(5).\n"
      "\n[menu \"Games\"]\nhelp = \"The first Games\"\n"
      "\n[menu \"Games\" 2]\nhelp = \"The second Games\"\n"
      "\n[entry \"Games\" 2 \"Chess\"]\nhelp = \"The first\"\n"
      "\n[entry \"Games\" 2 \"Chess\" 2]\nhelp = \"The second Chess of the second Games\"\n"
      "\n[entry \"Tools\" \"Vi \\\"q\\\" \\\\\"]\nhelp = \"Says \\\"q\\\" \\\\ and \xC3\xBC\"\n");
  HelpLines back;
  FolderSettings settings;
  EXPECT_EQ(parse_help_file(text, kTwins, back, settings), "");
  EXPECT_EQ(back, help);
  EXPECT_TRUE(HelpLines{}.empty());
  EXPECT_FALSE(help.empty());
}

// Hand-written: comments, blanks, CR LF, any order, and sections of items
// that the data file does not hold, which are dropped.
TEST(HelpFileForm, ReadsWhatAPersonWrites) {
  const std::string text =
      "\xEF\xBB\xBF# mine\r\n"
      "  [ entry  \"Tools\"   \"Top\" ]   # the process list\r\n"
      "help=\"Processes\"\r\n"
      "[entry \"Games\" \"Chess\" 3]\n"
      "help = \"no third Chess\"\n"
      "[menu \"Gone\"]\n"
      "help = \"no such menu\"\n"
      "[entry \"Games\" 2 \"Go\" 1]\n"
      "\thelp = \"\"   \n"
      "[menu \"Tools\"]\n";
  HelpLines help;
  FolderSettings settings;
  ASSERT_EQ(parse_help_file(text, kTwins, help, settings), "");
  HelpLines want;
  want.entries[2][0] = "Processes";
  EXPECT_EQ(help, want);
}

// Names in Cyrillic, code page 866: the setting first, and every text of
// the file written and read in that code page. The built-in code page
// writes no line of its own.
TEST(HelpFileForm, TheCodePageComesFirstAndTheTextsAreInIt) {
  const std::string header =
      "# velmarix.ini: what velmarix.dat has no room for; see velmarix.dat(5).\n";
  // Редакторы with Вим, whose help line is Привет.
  const MenuStore store = menus({{"\x90\xa5\xa4\xa0\xaa\xe2\xae\xe0\xeb", {"\x82\xa8\xac"}}});
  HelpLines help;
  help.entries[0][0] = "\x8f\xe0\xa8\xa2\xa5\xe2";
  const FolderSettings cyrillic{CodePage::cp866};
  const std::string text = help_file_text(store, help, cyrillic);
  EXPECT_EQ(text, header +
                      "code_page = 866\n"
                      "\n[entry \"Редакторы\" \"Вим\"]\nhelp = \"Привет\"\n");
  HelpLines back;
  FolderSettings read;
  ASSERT_EQ(parse_help_file(text, store, back, read), "");
  EXPECT_EQ(back, help);
  EXPECT_EQ(read, cyrillic);
  EXPECT_EQ(help_file_text(store, HelpLines{}, FolderSettings{}), header);
  // As a person writes it; a file without the setting is in code page 437,
  // whose letters name no item of these menus.
  ASSERT_EQ(parse_help_file("  code_page=866   # Cyrillic\r\n[menu \"Редакторы\"]\nhelp = \"Я\"\n",
                            store, back, read),
            "");
  EXPECT_EQ(back.menus[0], "\x9f");
  EXPECT_EQ(read, cyrillic);
  EXPECT_EQ(parse_help_file("[menu \"Редакторы\"]\n", store, back, read),
            "line 1: the character U+0420 has no code page 437 form");
  read = cyrillic;
  ASSERT_EQ(parse_help_file("# no setting\n", store, back, read), "");
  EXPECT_EQ(read, FolderSettings{});
}

TEST(HelpFileForm, ErrorsNameTheLine) {
  const std::string long_line(77, 'x');
  struct Case {
    std::string text;
    std::string fault;
  } cases[] = {
      {"[menu \"Games\"]\nhelp = \"" + long_line + "\"\n",
       "line 2: help is 77 characters; at most 76 fit"},
      {"help = \"x\"\n", "line 1: unknown setting \"help\""},
      {"[menu \"A\"]\nname = \"x\"\n", "line 2: unknown key \"name\"; a section takes help"},
      {"[menu \"A\"]\nhelp = \"x\"\nhelp = \"y\"\n", "line 3: help is given twice in its section"},
      {"[menu \"A\"]\n[menu \"A\" 1]\n", "line 2: the section is given twice (first on line 1)"},
      {"[exit]\n",
       "line 1: unknown section; a section is [menu \"NAME\"] or [entry \"MENU\" \"NAME\"]"},
      {"[menu A]\n", "line 1: the menu takes a text in double quotes"},
      {"[entry \"A\"]\n", "line 1: the entry takes a text in double quotes"},
      {"[menu \"A\" 17]\n", "line 1: the number after the menu's name is 17; it is 1-16"},
      {"[menu \"A\"\n", "line 1: a section is written [menu ...], alone on its line"},
      {"[menu \"A\"]\nhelp = \"x\" y\n", "line 2: text after the closing quote"},
      {"[menu \"A\"]\nhelp = \"\xE2\x82\xAC\"\n",
       "line 2: the character U+20AC has no code page 437 form"},
      {"[menu \"A\"]\nhelp = \"\xFF\"\n", "line 2: not valid UTF-8"},
      {"[menu \"A\"]\nhelp \"x\"\n", "line 2: expected key = value, a [section] or a comment"},
      {"code_page = 1252\n", "line 1: code_page is 1252; it is 437, 737, 850, 852 or 866"},
      {"code_page = 866x\n", "line 1: code_page is 866x; it is 437, 737, 850, 852 or 866"},
      {"code_page = \"866\"\n", "line 1: code_page is \"866\"; it is 437, 737, 850, 852 or 866"},
      {"code_page =\n", "line 1: code_page takes a number: 437, 737, 850, 852 or 866"},
      {"code_page = 866 850\n", "line 1: text after the number"},
      {"code_page = 866\n# Western\ncode_page = 850\n",
       "line 3: code_page is given twice (first on line 1)"},
      {"[menu \"A\"]\ncode_page = 866\n",
       "line 2: code_page is a setting of the folder, before the first section"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HelpLines help;
    help.menus[0] = "kept";
    FolderSettings settings{CodePage::cp737};
    EXPECT_EQ(parse_help_file(c.text, kTwins, help, settings), c.fault);
    EXPECT_EQ(help.menus[0], "kept");
    EXPECT_EQ(settings.code_page, CodePage::cp737);
  }
}

class HelpFileSession : public test::TempDirTest {
 protected:
  static void write_text(const char* path, const std::string& text) {
    write_bytes(path, Bytes(text.begin(), text.end()));
  }
  // Loads the folder's files into `store`.
  static DataFile load(MenuStore& store) {
    DataFile file(kDataFileName);
    store = default_store(kColourDefaults);
    EXPECT_EQ(file.load(store).result, LoadResult::loaded);
    return file;
  }
};

// A menu folder without help lines never gets the file; the first line
// makes it, readable by every user of the menu, and the data file's bytes
// are those of the records alone.
TEST_F(HelpFileSession, WrittenOnlyForHelpLinesAndOnlyWhenTheyChange) {
  write_bytes(kDataFileName, file_of(kTwins));
  MenuStore store;
  DataFile file = load(store);
  add_menu(store, "More");
  ASSERT_EQ(file.save(store).result, SaveResult::written);
  EXPECT_FALSE(exists(kHelpFileName));

  file.help().entries[2][0] = "Processes";
  EXPECT_TRUE(file.unsaved(store));
  EXPECT_TRUE(file.pending_write(store).help_file);
  ASSERT_EQ(file.save(store).result, SaveResult::written);
  EXPECT_EQ(read_bytes(kDataFileName), file_of(store));
  EXPECT_EQ(text_of(read_bytes(kHelpFileName)), help_file_text(store, file.help()));
  EXPECT_EQ(test::file_mode(kHelpFileName).value_or(0644), 0644u);
  EXPECT_EQ(file.save(store).result, SaveResult::unchanged);

  // A file written by hand is read, and left as it is while no line or
  // item with a line changes: a rename of another item writes only the
  // data file.
  const std::string by_hand = "# mine\n[entry \"Tools\" \"Top\"]\nhelp = \"Processes\" # top\n";
  write_text(kHelpFileName, by_hand);
  file = load(store);
  EXPECT_EQ(file.help().entries[2][0], "Processes");
  set_text(store.items[1][0].name, "Gone");
  ASSERT_EQ(file.save(store).result, SaveResult::written);
  EXPECT_EQ(text_of(read_bytes(kHelpFileName)), by_hand);
  // Its own item renamed, the line goes with it.
  set_text(store.items[2][0].name, "htop");
  ASSERT_EQ(file.save(store).result, SaveResult::written);
  EXPECT_NE(
      text_of(read_bytes(kHelpFileName)).find("[entry \"Tools\" \"htop\"]\nhelp = \"Processes\""),
      std::string::npos);
  // Every line removed: the file stays, with none.
  file.help().entries[2][0].clear();
  ASSERT_EQ(file.save(store).result, SaveResult::written);
  EXPECT_EQ(text_of(read_bytes(kHelpFileName)), help_file_text(store, HelpLines{}));
}

// The code page alone makes the file, and only a code page other than the
// built-in one; a file that gives one is read and left as it is while
// nothing in it changes, and written in it when something does.
TEST_F(HelpFileSession, TheCodePageIsKeptAndWrittenOnlyWhenSomethingChanges) {
  write_bytes(kDataFileName, file_of(kTwins));
  MenuStore store;
  DataFile file = load(store);
  file.settings().code_page = CodePage::cp437;
  add_menu(store, "More");
  ASSERT_EQ(file.save(store).result, SaveResult::written);
  EXPECT_FALSE(exists(kHelpFileName));
  file.settings().code_page = CodePage::cp852;
  EXPECT_TRUE(file.unsaved(store));
  ASSERT_EQ(file.save(store).result, SaveResult::written);
  EXPECT_EQ(text_of(read_bytes(kHelpFileName)),
            "# velmarix.ini: what velmarix.dat has no room for; see velmarix.dat(5).\n"
            "code_page = 852\n");

  const std::string by_hand = "code_page = 866 # Cyrillic\n";
  write_text(kHelpFileName, by_hand);
  file = load(store);
  EXPECT_EQ(file.code_page(), CodePage::cp866);
  set_text(store.menus[0].name, "\x88\xa3\xe0\xeb");
  ASSERT_EQ(file.save(store).result, SaveResult::written);
  EXPECT_EQ(text_of(read_bytes(kHelpFileName)), by_hand);
  file.help().menus[0] = "\x98\xa0\xe5\xac\xa0\xe2\xeb";
  ASSERT_EQ(file.save(store).result, SaveResult::written);
  EXPECT_NE(text_of(read_bytes(kHelpFileName))
                .find("code_page = 866\n\n[menu \"Игры\"]\nhelp = \"Шахматы\"\n"),
            std::string::npos);
  file = load(store);
  EXPECT_EQ(file.code_page(), CodePage::cp866);
  EXPECT_EQ(file.help().menus[0], "\x98\xa0\xe5\xac\xa0\xe2\xeb");
}

// Lines that another session changed are never written over: the save is
// refused as for the data file, and the menu reads both again.
TEST_F(HelpFileSession, AnotherSessionsLinesAreNeverOverwritten) {
  write_bytes(kDataFileName, file_of(kTwins));
  MenuStore mine, theirs;
  DataFile a = load(mine), b = load(theirs);
  b.help().menus[0] = "Theirs";
  ASSERT_EQ(b.save(theirs).result, SaveResult::written);
  a.help().menus[0] = "Mine";
  EXPECT_EQ(a.save(mine).result, SaveResult::changed_elsewhere);
  // Also when only the data file would be written.
  a = load(mine);
  EXPECT_EQ(a.help().menus[0], "Theirs");
  b.help().menus[0] = "Theirs again";
  ASSERT_EQ(b.save(theirs).result, SaveResult::written);
  add_menu(mine, "Mine");
  EXPECT_EQ(a.save(mine).result, SaveResult::changed_elsewhere);
  EXPECT_EQ(read_bytes(kDataFileName), file_of(kTwins));
}

// A file that the trust rule refuses, that is no regular file or that is
// not of the form gives no help lines and a reason; it is never written,
// and no help line can be changed; the menus can.
TEST_F(HelpFileSession, AFileThatCannotBeUsedGivesNoneAndIsNeverWritten) {
  const std::string good = "[menu \"Tools\"]\nhelp = \"x\"\n";
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string fault;
  } cases[] = {
      {"writable by all", [] { ::chmod(kHelpFileName, 0666); },
       "is writable by every user (mode 0666)"},
      {"a link",
       [] {
         std::filesystem::rename(kHelpFileName, "real");
         std::filesystem::create_symlink("real", kHelpFileName);
       },
       "is a symbolic link"},
      {"a folder",
       [] {
         std::filesystem::remove(kHelpFileName);
         std::filesystem::create_directory(kHelpFileName);
       },
       "is not a regular file"},
      {"not of the form", [] { write_text(kHelpFileName, "[menu \"Tools\"]\nhelp = x\n"); },
       "line 2: help takes a text in double quotes"},
      // Names and help lines whose code page is not known are no more
      // read than written: the menu shows them in code page 437.
      {"of an unknown code page",
       [] { write_text(kHelpFileName, "code_page = 1252\n[menu \"Tools\"]\nhelp = \"x\"\n"); },
       "line 1: code_page is 1252; it is 437, 737, 850, 852 or 866"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(kHelpFileName);
    std::filesystem::remove_all("real");
    write_bytes(kDataFileName, file_of(kTwins));
    write_text(kHelpFileName, good);
    ::chmod(kHelpFileName, 0644);
    c.make();
    std::error_code ignored;
    const auto before = std::filesystem::last_write_time(kHelpFileName, ignored);
    MenuStore store;
    DataFile file = load(store);
    EXPECT_EQ(file.help_fault(), c.fault);
    EXPECT_TRUE(file.help().empty());
    EXPECT_EQ(file.code_page(), CodePage::cp437);
    EXPECT_EQ(file.help_change_refusal(), ChangeRefusal::unreadable);
    EXPECT_EQ(file.change_refusal(), ChangeRefusal::none);
    file.help().menus[2] = "new";
    set_text(store.menus[2].name, "Renamed");
    EXPECT_FALSE(file.pending_write(store).help_file);
    ASSERT_EQ(file.save(store).result, SaveResult::written);
    EXPECT_EQ(std::filesystem::last_write_time(kHelpFileName, ignored), before);
    if (std::filesystem::is_regular_file(kHelpFileName) && c.fault.find("line") == 0) {
      EXPECT_NE(text_of(read_bytes(kHelpFileName)).find("[menu \"Tools\"]\nhelp = "),
                std::string::npos);
    }
  }
  // A file marked read-only reads, but refuses a change of its lines.
  write_bytes(kDataFileName, file_of(kTwins));
  std::filesystem::remove_all(kHelpFileName);
  write_text(kHelpFileName, good);
  ::chmod(kHelpFileName, 0444);
  MenuStore store;
  DataFile file = load(store);
  EXPECT_EQ(file.help().menus[2], "x");
  EXPECT_EQ(file.help_change_refusal(), ChangeRefusal::read_only);
  file.help().menus[2] = "y";
  const SaveOutcome saved = file.save(store);
  EXPECT_EQ(saved.result, SaveResult::cannot_create);
  EXPECT_EQ(saved.read_only, ReadOnlyFile::help_file);
  EXPECT_EQ(save_failure_reason(saved),
            "velmarix.ini is marked read-only (mode 0444); give its owner write permission "
            "(chmod u+w) to let it be replaced");
}

}  // namespace
}  // namespace vx
