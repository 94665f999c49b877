// What m writes where others read it: script text on the terminal, shown
// as code page 437 characters and never as controls, and the launch record
// in the system log, with every byte that could forge or colour a line
// escaped.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "protocol/launch_protocol.h"
#include "wrapper/display_text.h"
#include "wrapper/launch_log.h"

namespace vx {
namespace {

TEST(TerminalText, GlyphsOnUtf8TerminalsQuestionMarksElsewhere) {
  struct Case {
    std::string bytes;
    std::string utf8;
    std::string other;
  };
  const Case cases[] = {
      {"Loading Editor . . .", "Loading Editor . . .", "Loading Editor . . ."},
      {"\x1b[?1049h", "\u2190[?1049h", "?[?1049h"},
      {"Caf\x82", "Caf\u00e9", "Caf?"},
      {std::string("a\0b", 3), "a b", "a?b"},
      {"\r\n\t\x07\x08", "\u266a\u25d9\u25cb\u2022\u25d8", "?????"},
      {"\x7f~", "\u2302~", "?~"},
      {"\x9b\xb0\xdb\xe1\xff", "\u00a2\u2591\u2588\u00df\u00a0", "?????"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(terminal_text(c.bytes, true), c.utf8) << c.bytes;
    EXPECT_EQ(terminal_text(c.bytes, false), c.other) << c.bytes;
  }
}

// The names of a menu folder of another code page show in it: in UTF-8 as
// their glyphs, elsewhere (here the C locale, which has no letter beyond
// ASCII) as a Latin letter's base letter or a question mark.
TEST(TerminalText, NamesInTheMenuFoldersCodePage) {
  const struct {
    CodePage page;
    std::string bytes;
    std::string utf8;
    std::string other;
  } cases[] = {
      {CodePage::cp866, "Loading \x82\xa8\xac . . .", "Loading Вим . . .", "Loading ??? . . ."},
      {CodePage::cp852, "\xac\x85\x1b\xb0", "Čů←░", "Cu??"},
      {CodePage::cp437, "\xac\x85", "¼à", "??"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(terminal_text(c.bytes, true, c.page), c.utf8) << number_of(c.page);
    EXPECT_EQ(terminal_text(c.bytes, false, c.page), c.other) << number_of(c.page);
  }
}

// No byte of a name reaches the terminal as a control: no C0 byte, no
// DEL, and on UTF-8 terminals no C1 control (U+0080-U+009F, which some
// terminals obey as CSI and the like), in any code page.
TEST(TerminalText, NoByteComesOutAsAControl) {
  const std::pair<bool, CodePage> kinds[] = {
      {true, CodePage::cp437},  {false, CodePage::cp437}, {true, CodePage::cp737},
      {false, CodePage::cp850}, {true, CodePage::cp852},  {true, CodePage::cp866},
      {false, CodePage::cp866},
  };
  for (int byte = 0; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    for (const auto& [utf8, page] : kinds) {
      const std::string shown = terminal_text(one, utf8, page);
      ASSERT_FALSE(shown.empty()) << byte;
      for (char c : shown) {
        const auto out = static_cast<unsigned char>(c);
        EXPECT_TRUE(out >= 0x20 && out != 0x7F)
            << "byte " << byte << " utf8 " << utf8 << " page " << number_of(page);
        if (!utf8) {
          EXPECT_LT(out, 0x80) << "byte " << byte;
        }
      }
      // U+0080-U+009F are C2 80 to C2 9F in UTF-8.
      if (utf8 && shown.size() == 2 && static_cast<unsigned char>(shown[0]) == 0xC2) {
        EXPECT_GE(static_cast<unsigned char>(shown[1]), 0xA0) << "byte " << byte;
      }
    }
  }
}

TEST(LogText, ControlsQuotesAndBackslashesAreEscaped) {
  struct Case {
    std::string bytes;
    std::string logged;
  };
  const Case cases[] = {
      {"vi notes.txt", "vi notes.txt"}, {"a\nuser=root", "a\\x0Auser=root"},
      {"\x1b[31mred", "\\x1B[31mred"},  {"say \"hi\" \\o/", "say \\\"hi\\\" \\\\o/"},
      {"Caf\x82\x7f", "Caf\\x82\\x7F"}, {std::string("\0", 1), "\\x00"},
  };
  for (const Case& c : cases) EXPECT_EQ(log_text(c.bytes), c.logged) << c.bytes;
}

std::vector<std::string> script_lines(const std::string& name, const std::string& command) {
  ProgramEntry entry{};
  set_text(entry.name, name.c_str());
  set_text(entry.drive, "c");
  set_text(entry.execute, command.c_str());
  Bytes bytes = launch_script_bytes(entry, "", MenuLocation{'c', "tmp\\m-1"}, false, 0, 0);
  return split_script(std::string(bytes.begin(), bytes.end()));
}

TEST(LaunchRecord, WhoWhatWhereAndHowItEnded) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    ScriptOutcome outcome;
    std::string record;
  };
  ScriptOutcome ran;
  ran.command_end = CommandEnd{3, 0};
  ScriptOutcome killed;
  killed.command_end = CommandEnd{0, 9};
  ScriptOutcome refused;
  refused.command_refused = true;
  const Case cases[] = {
      {"an exit status", script_lines("Editor", "vi notes"), ran,
       "user=\"ann\" tty=\"/dev/pts/3\" entry=\"Editor\" command=\"vi notes\" "
       "result=\"exit status 3\""},
      {"a signal", script_lines("Die \"now\"", "kill -9 $$"), killed,
       "user=\"ann\" tty=\"/dev/pts/3\" entry=\"Die \\\"now\\\"\" command=\"kill -9 $$\" "
       "result=\"signal 9 (Killed)\""},
      {"a command kept from running", script_lines("Esc\x1b[2J", "ls"), refused,
       "user=\"ann\" tty=\"/dev/pts/3\" entry=\"Esc\\x1B[2J\" command=\"ls\" "
       "result=\"not run: a drive or folder could not be entered\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(launch_record("ann", "/dev/pts/3", c.lines, c.outcome), c.record) << c.name;
  }
}

TEST(GateFailureRecord, WhoWhereWhichGateAndHowManyInARow) {
  EXPECT_EQ(gate_failure_record("ann", "/dev/pts/3", GateFailure{Gate::program, 3}),
            "user=\"ann\" tty=\"/dev/pts/3\" wrong_password gate=\"program\" in_a_row=3");
  EXPECT_EQ(gate_failure_record("a\nb", "no terminal", GateFailure{Gate::configuration, 1}),
            "user=\"a\\x0Ab\" tty=\"no terminal\" wrong_password gate=\"configuration\" "
            "in_a_row=1");
}

// A kiosk user's own menu that the kiosk passed over is logged with its
// path, escaped: the user chose the folder names on the way.
TEST(IgnoredMenuRecord, WhoWhereAndWhichFile) {
  EXPECT_EQ(ignored_menu_record("kiosk", "/dev/tty1", "/home/k/\x1b[2J/velmarix.dat"),
            "user=\"kiosk\" tty=\"/dev/tty1\" own_menu_ignored "
            "file=\"/home/k/\\x1B[2J/velmarix.dat\"");
}

}  // namespace
}  // namespace vx
