// The menu writes and checks the launch script with one grammar, m reads it
// with its own: the two must agree on what every line is, or a line the menu
// meant as text could reach the shell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/launch_protocol.h"
#include "types/records.h"
#include "wrapper/script.h"

namespace vx {
namespace {

struct Entry {
  const char *name, *drive, *directory, *execute, *returns, *pause, *arguments, *typed;
};

// Names, folders and commands that look like the script's other lines.
constexpr Entry kEntries[] = {
    {"Editor", "c", "UTIL\\EDIT", "edit", "y", "n", "n", ""},
    {"cls", "", "", "pause", "n", "y", "n", ""},
    {"m \xB1 \xB2", "d", "m \xB1", "m \xB1 \xB2", "y", "y", "y", "cls"},
    {"pause", "z", "cd \\x", "echo on", "y", "n", "y", "c: & cd \\"},
    {"c:", "c", "", "c:", "n", "n", "n", ""},
    {"echo Loading x . . .", "e", "echo", "cd \\", "y", "y", "n", ""},
};

// What each line is by its place in what the menu writes: the head, the
// command line, then the pause and the way back, where the entry has them.
std::vector<LineKind> kinds_by_place(const Entry& e) {
  std::vector<LineKind> kinds = {
      LineKind::nothing,    LineKind::clear_screen,
      LineKind::print,      e.drive[0] == '\0' ? LineKind::nothing : LineKind::select_drive,
      LineKind::change_dir, LineKind::command};
  if (e.pause[0] == 'y') kinds.push_back(LineKind::pause);
  if (e.returns[0] == 'y') {
    kinds.insert(kinds.end(), {LineKind::select_drive, LineKind::change_dir, LineKind::call_menu});
  }
  return kinds;
}

TEST(LaunchScriptAgreement, TheMenusCheckAndMsParserAgreeOnEveryLine) {
  for (const Entry& e : kEntries) {
    SCOPED_TRACE(e.name);
    ProgramEntry entry{};
    set_text(entry.name, e.name);
    set_text(entry.drive, e.drive);
    set_text(entry.directory, e.directory);
    set_text(entry.execute, e.execute);
    set_text(entry.return_to_menu, e.returns);
    set_text(entry.pause, e.pause);
    set_text(entry.arguments, e.arguments);
    const Bytes bytes = launch_script_bytes(entry, e.typed, MenuLocation{'c', "MENU"}, false, 1, 2);
    const std::string script(bytes.begin(), bytes.end());
    ASSERT_EQ(first_misfit_line(split_script(script)), 0);
    const std::vector<ScriptLine> lines = parse_script(script);
    std::vector<LineKind> kinds;
    for (const ScriptLine& line : lines) kinds.push_back(line.kind);
    EXPECT_EQ(kinds, kinds_by_place(e));
    EXPECT_EQ(lines[2].text, std::string("Loading ") + e.name + " . . .");
    if (e.returns[0] == 'y') {
      EXPECT_EQ(lines.back().arguments, (std::vector<std::string>{"\xB1", "\xB2"}));
    }
  }
}

}  // namespace
}  // namespace vx
