// What the menu and the wrapper agree on: every script the menu writes has
// the launch form, a line break inside a field breaks that form at a line the
// wrapper names, and the position characters stand for menus 0-15 and
// entries -1-15 only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/gate_report.h"
#include "protocol/launch_protocol.h"

namespace vx {
namespace {

struct Fields {
  std::string name = "Prog";
  std::string drive = "d";
  // Held without a leading backslash, because the script writes "cd \" in front of it.
  std::string directory = "games\\x";
  std::string execute = "run";
  const char* returns = "y";
  const char* pause = "n";
  const char* arguments = "n";
};

ProgramEntry make_entry(const Fields& f) {
  // The braces zero the entry first, so whatever is not set below is the same in each run.
  ProgramEntry e{};
  set_text(e.name, f.name.c_str());
  set_text(e.drive, f.drive.c_str());
  set_text(e.directory, f.directory.c_str());
  set_text(e.execute, f.execute.c_str());
  set_text(e.protected_, "n");
  set_text(e.return_to_menu, f.returns);
  set_text(e.pause, f.pause);
  set_text(e.arguments, f.arguments);
  return e;
}

// The script of the entry, chosen as entry 5 of menu 2 unless told.
std::string script_text(const Fields& f, const std::string& typed, const MenuLocation& here,
                        bool reset = false, std::int8_t menu = 2, std::int8_t item = 5) {
  Bytes b = launch_script_bytes(make_entry(f), typed, here, reset, menu, item);
  return std::string(b.begin(), b.end());
}

// Gives 0 when the script fits the launch form, else the number, counted from 1, of the first line
// that does not.
int misfit(const std::string& script) {
  return first_misfit_line(split_script(script));
}

TEST(SplitScript, LinesAreSeparatedByCrLfAndTheLastMayLackIt) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // A bare LF ends a line just as CR LF does, and empty input gives no lines rather than one empty
  // line. The blank in "m " has to survive the split, because the form check refuses an "m"
  // without it.
  const Case cases[] = {
      {"a\r\nb\r\nc", {"a", "b", "c"}},
      // What follows the last line break is a line, empty or not.
      {"a\r\nb\r\n", {"a", "b", ""}},
      {"a\nb", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      // Only the CR of the line break goes; one written before it stays.
      {"a\r\r\nb", {"a\r", "b"}},
      {"m ", {"m "}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_script(c.bytes), c.lines) << c.bytes;
}

TEST(LaunchForm, EveryScriptTheMenuWritesFits) {
  // Members not named keep their defaults. The second entry gives the barest lines, such as a
  // drive line that is just a colon. The third has a name with its own dots and shell characters
  // in both name and command, none of which may upset the form.
  const Fields entries[] = {
      {},
      {.name = "", .drive = "", .directory = "", .execute = ""},
      {.name = "Say $(rm x) . . .", .execute = "printf hi > f; pause"},
  };
  const char* const flags[] = {"n", "y"};
  struct Highlight {
    std::int8_t menu, item;
  };
  // The two ends of the range and a place between them: entry -1 is written as byte 175, and menu
  // or entry 15 as byte 191.
  const Highlight highlights[] = {{0, -1}, {2, 5}, {15, 15}};
  // The empty directory stands for a menu in the root, where the return line is just "cd \".
  const MenuLocation places[] = {{'c', "home\\ann\\menu"}, {'c', ""}};

  // Taken by copy, since the innermost loop overwrites the three flags while the table itself is
  // const. The loops make 3 entries x 8 flag settings x 2 typed texts x 2 resets x 3 highlights x
  // 2 places, 576 scripts in all.
  for (Fields fields : entries) {
    for (const char* returns : flags) {
      for (const char* pause : flags) {
        for (const char* arguments : flags) {
          // "a b" is also passed to entries whose arguments flag is "n", so typed text that an
          // entry did not ask for must not break the form either.
          for (const char* typed : {"", "a b"}) {
            for (bool reset : {false, true}) {
              for (const Highlight& h : highlights) {
                for (const MenuLocation& here : places) {
                  fields.returns = returns;
                  fields.pause = pause;
                  fields.arguments = arguments;
                  std::string script = script_text(fields, typed, here, reset, h.menu, h.item);
                  EXPECT_EQ(misfit(script), 0) << testing::PrintToString(script);
                }
              }
            }
          }
        }
      }
    }
  }
  // The built-in entries are not made by make_entry, so their own field values need a check
  // against the form as well.
  MenuStore store = default_store(kColourDefaults);
  for (const ProgramEntry* builtin : {&store.exit_entry, &store.saver_entry}) {
    Bytes b = launch_script_bytes(*builtin, "", {'c', ""}, false, 0, 0);
    EXPECT_EQ(misfit(std::string(b.begin(), b.end())), 0) << builtin->name;
  }
}

// A line break in a field splits its line, so the text after it takes the
// place of a line that has a fixed form.
TEST(LaunchForm, ALineBreakInsideAFieldIsCaughtAtItsLine) {
  struct Case {
    const char* what;
    Fields fields;
    std::string typed;
    std::string menu_directory;
    int line;
  };
  const Case cases[] = {
      {"line feed in the name", {.name = "A\ntouch x"}, "", "menu", 3},
      {"CR LF in the name", {.name = "A\r\ntouch x"}, "", "menu", 3},
      // The name's own " . . ." makes line 3 fit; the text after it cannot
      // pass for a drive.
      {"line feed after a name that looks whole", {.name = "A . . .\ntouch x"}, "", "menu", 4},
      {"line feed as the drive", {.drive = "\n"}, "", "menu", 4},
      {"line feed in the directory", {.directory = "x\ntouch y"}, "", "menu", 7},
      {"CR LF in the directory", {.directory = "x\r\ntouch y"}, "", "menu", 7},
      // The directory's second half would be the command line and the empty
      // command the script's empty last line.
      {"line feed in the directory of an entry with no command and no return",
       {.directory = "x\ntouch y", .execute = "", .returns = "n"},
       "",
       "menu",
       7},
      {"line feed in the command", {.execute = "run\ntouch y"}, "", "menu", 7},
      {"CR LF in the command", {.execute = "run\r\ntouch y"}, "", "menu", 7},
      {"line feed in the command of an entry that pauses",
       {.execute = "run\ntouch y", .pause = "y"},
       "",
       "menu",
       7},
      {"line feed in the typed arguments", {.arguments = "y"}, "a\ntouch y", "menu", 7},
      {"line feed in the menu's own directory", {}, "", "menu\ntouch y", 9},
      {"CR LF in the menu's own directory", {}, "", "menu\r\ntouch y", 9},
  };
  for (const Case& c : cases) {
    std::string script = script_text(c.fields, c.typed, {'c', c.menu_directory});
    EXPECT_EQ(misfit(script), c.line) << c.what << ": " << testing::PrintToString(script);
  }
}

// The lines of a whole script, changed one way each.
TEST(LaunchForm, LinesOutOfFormAreCaughtAtTheirLine) {
  const std::vector<std::string> whole = {"@echo off",  "cls",        "echo Loading Prog . . .",
                                          "d:",         "cd \\games", "run",
                                          "pause",      "c:",         "cd \\menu",
                                          "m \xB2 \xB5"};
  // Each helper works on a copy of the whole script and counts lines from 1, hence the - 1 on the
  // index.
  auto replaced = [&whole](int line, const std::string& text) {
    std::vector<std::string> lines = whole;
    lines[line - 1] = text;
    return lines;
  };
  // The lines after the dropped one move up, so a missing line is reported at its own number,
  // where its successor now stands.
  auto dropped = [&whole](int line) {
    std::vector<std::string> lines = whole;
    lines.erase(lines.begin() + (line - 1));
    return lines;
  };
  auto first = [&whole](int count, const std::vector<std::string>& more) {
    std::vector<std::string> lines(whole.begin(), whole.begin() + count);
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
  };
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    int line;
  };
  const Case cases[] = {
      {"the whole script", whole, 0},
      {"the command line holds anything", replaced(6, "rm -rf / ; echo $(id) > x"), 0},
      {"no pause", dropped(7), 0},
      {"no return", first(7, {}), 0},
      {"no pause and no return", first(6, {}), 0},
      {"echo left on", replaced(1, "@echo on"), 1},
      {"cls with more", replaced(2, "cls && rm x"), 2},
      {"loading line without its dots", replaced(3, "echo Loading Prog"), 3},
      {"loading line of another word", replaced(3, "echo Loaded Prog . . ."), 3},
      {"loading prefix and dots overlapping", replaced(3, "echo Loading . . ."), 3},
      {"drive line without its colon", replaced(4, "d"), 4},
      {"drive line of two letters", replaced(4, "dd:"), 4},
      {"drive line with a command", replaced(4, "d: rm x"), 4},
      {"cd without the root", replaced(5, "cd games"), 5},
      {"chdir", replaced(5, "chdir \\games"), 5},
      {"a pause with a blank", replaced(7, "pause "), 7},
      {"a second pause", replaced(8, "pause"), 8},
      {"return drive in upper case", replaced(8, "C:"), 8},
      {"return drive as a command", replaced(8, "rm x"), 8},
      {"return cd without the root", replaced(9, "cd menu"), 9},
      {"m without positions or blank", replaced(10, "m"), 10},
      {"m in upper case", replaced(10, "M \xB2 \xB5"), 10},
      {"m with a menu past 15", replaced(10, "m \xC0 \xB5"), 10},
      {"m with menu -1", replaced(10, "m \xAF \xB5"), 10},
      {"m with an entry past 15", replaced(10, "m \xB2 \xC0"), 10},
      {"m with an entry of a plain letter", replaced(10, "m \xB2 x"), 10},
      {"m with the positions run together", replaced(10, "m \xB2\xB5"), 10},
      {"m with a blank after the positions", replaced(10, "m \xB2 \xB5 "), 10},
      {"m with two blanks", replaced(10, "m  "), 10},
      {"m with a command", replaced(10, "m ; rm x"), 10},
      {"a line after m", first(10, {"touch x"}), 11},
      {"an empty line after m", first(10, {""}), 11},
      {"a line after the pause of a script that does not return", first(7, {"touch x"}), 8},
      {"a line after the command line", first(6, {"touch x"}), 7},
      {"no cls", dropped(2), 2},
      {"no return drive", dropped(8), 8},
      {"the return drive alone", first(8, {}), 9},
      {"no m line", first(9, {}), 10},
      {"no lines", {}, 1},
      {"the first line alone", first(1, {}), 2},
      {"five lines", first(5, {}), 6},
  };
  for (const Case& c : cases) EXPECT_EQ(first_misfit_line(c.lines), c.line) << c.what;
}

// Each LF becomes CR LF without a look at what precedes it, so a CR LF in a field comes out as CR
// CR LF. Splitting takes one CR away again and leaves the other at the end of the line.
TEST(LaunchScriptBytes, LineBreaksInsideFieldsBecomeCrLfAndNothingElseChanges) {
  struct Case {
    Fields fields;
    std::string menu_directory;
    std::string expected;
  };
  const std::string head = "@echo off\r\ncls\r\necho Loading ";
  // Begins with the line break that ends the command line, and has none after m, the script's last
  // line. The cases that change the menu's directory cannot use it and spell out their ending.
  const std::string tail = "\r\nc:\r\ncd \\menu\r\nm \xB2 \xB5";
  const Case cases[] = {
      {{.name = "A\nB"}, "menu", head + "A\r\nB . . .\r\nd:\r\ncd \\games\\x\r\nrun" + tail},
      {{.name = "A\r\nB"}, "menu", head + "A\r\r\nB . . .\r\nd:\r\ncd \\games\\x\r\nrun" + tail},
      {{.drive = "\n"}, "menu", head + "Prog . . .\r\n\r\n:\r\ncd \\games\\x\r\nrun" + tail},
      {{.directory = "a\nb"}, "menu", head + "Prog . . .\r\nd:\r\ncd \\a\r\nb\r\nrun" + tail},
      {{.execute = "run\r\nx"},
       "menu",
       head + "Prog . . .\r\nd:\r\ncd \\games\\x\r\nrun\r\r\nx" + tail},
      {{},
       "me\nnu",
       head + "Prog . . .\r\nd:\r\ncd \\games\\x\r\nrun\r\nc:\r\ncd \\me\r\nnu\r\nm \xB2 \xB5"},
      {{},
       "me\r\nnu",
       head + "Prog . . .\r\nd:\r\ncd \\games\\x\r\nrun\r\nc:\r\ncd \\me\r\r\nnu\r\nm \xB2 \xB5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(script_text(c.fields, "", {'c', c.menu_directory}), c.expected)
        << testing::PrintToString(c.expected);
  }
}

TEST(PositionCharacter, RoundTripsForMenusAndEntriesAndRefusesTheRest) {
  // Starts at -1, which stands for no entry and is valid for an entry but not for a menu; the flag
  // of decode_position tells the two apart.
  for (int index = -1; index < kMaxItems; ++index) {
    const auto i = static_cast<std::int8_t>(index);
    EXPECT_EQ(position_character(i), static_cast<unsigned char>(kPositionBase + index));
    EXPECT_EQ(decode_position(position_character(i), true), i) << index;
    if (index >= 0) {
      EXPECT_EQ(decode_position(position_character(i), false), i) << index;
    }
  }
  // All byte values are tried: 176 to 191 decode for both, and 175, which is -1, for an entry
  // alone. The counter is an int because an unsigned char would wrap at 255 and the loop would not
  // end.
  for (int c = 0; c < 256; ++c) {
    const auto character = static_cast<unsigned char>(c);
    EXPECT_EQ(decode_position(character, false).has_value(), c >= 176 && c <= 191) << c;
    EXPECT_EQ(decode_position(character, true).has_value(), c >= 175 && c <= 191) << c;
  }
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// In a kiosk every typed word reaches the program as one literal argument.
TEST(QuoteArguments, EveryWordIsOneLiteralArgument) {
  const struct {
    const char* typed;
    const char* quoted;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {"file", "'file'"},
      {" a  b ", "'a' 'b'"},
      {"file; sh", "'file;' 'sh'"},
      {"$(id) `id` \"x\"", "'$(id)' '`id`' '\"x\"'"},
      {"it's", "'it'\\''s'"},
  };
  for (const auto& c : cases) EXPECT_EQ(quote_arguments(c.typed), c.quoted) << c.typed;
}

// Quoting keeps a word one argument, but an option can still make a program
// run a command (find's -exec, vi's +command), so a kiosk refuses them.
TEST(KioskRefuses, AnyWordThatBeginsWithMinusOrPlus) {
  const struct {
    const char* typed;
    bool refused;
  } cases[] = {
      {"", false},           {"notes.txt", false},         {"a-b c+d", false},
      {"x=-1", false},       {"* -exec sh -c id ;", true}, {"-", true},
      {"+!sh", true},        {"file\t+10", true},          {"  --help", true},
      {"'-x' \"y\"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(kiosk_refuses(c.typed), c.refused) << c.typed;
}

// The report m reads back: the count at the end, then the menu's failures;
// anything else is no report, and m keeps the count it had.
TEST(GateReport, RoundTripsAndRefusesAnythingElse) {
  GateRecord record;
  EXPECT_EQ(gate_report_text(record), "0\n");
  // Stands for wrong passwords counted before this menu began, so the next failure is the fifth.
  // The count runs across both gates: the configuration failure after it is the sixth.
  record.in_a_row = 4;
  EXPECT_EQ(record.fail(Gate::program), 5);
  EXPECT_EQ(record.fail(Gate::configuration), 6);
  // A right password sets the count back to 0 but keeps the failures already recorded, so the
  // report still lists 5 and 6 ahead of the new 1.
  record.pass();
  EXPECT_EQ(record.fail(Gate::program), 1);
  const std::string text = gate_report_text(record);
  EXPECT_EQ(text, "1\nprogram 5\nconfiguration 6\nprogram 1\n");
  EXPECT_EQ(parse_gate_report(text), record);
  // The form is strict: a last line without its LF may be a report cut short, a failure's number
  // starts at 1, the gate must be a known one, and neither an empty line nor a second blank is let
  // pass.
  for (const char* bad :
       {"", "1", "x\n", "-1\n", "1\nprogram\n", "1\nprogram 0\n", "1\nprogram x\n", "1\nshell 1\n",
        "1\nprogram 1", "1\n\n", "1\nprogram  1\n"}) {
    EXPECT_FALSE(parse_gate_report(bad).has_value()) << '"' << bad << '"';
  }
}

}  // namespace
}  // namespace vx
