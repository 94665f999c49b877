// The menu driven by what a terminal sends, decoded as the terminal backend
// decodes it. The terminal backend is not in the Windows build, so these
// runs are not in main_loop_test.cc.
#include <gtest/gtest.h>

#include "program_fixture.h"
#include "screen/terminal_input.h"

namespace vx {
namespace {

using test::add_menu;

class TerminalKeysRun : public test::ProgramTest {};

// What a terminal sends for Alt with the letter of a command, or with other
// keys, decoded as the terminal backend decodes it: in the menu column none
// of them quits or acts as its letter; each rings the bell.
TEST_F(TerminalKeysRun, AltKeysFromATerminalDoNotQuit) {
  MenuStore store = default_store(kColourDefaults);
  add_menu(store, "A", {"a0"});
  save_data(store);
  const std::string typed[] = {"\033s", "\033S", "\033q", "\033Q", "\033c", "\033m",
                               "\033i", "\033d", "\033e", "\0331", "\033?", "\033\xc3\xa9"};
  terminal::KeyDecoder decoder({}, terminal::Charset{});
  int events = 0;
  for (const std::string& bytes : typed) {
    decoder.feed(bytes, 0);
    while (std::optional<InputEvent> event = decoder.next(0)) {
      backend.push_event(*event);
      ++events;
    }
  }
  ASSERT_EQ(events, static_cast<int>(std::size(typed)));
  run();
  EXPECT_FALSE(ended);
  EXPECT_FALSE(exists("batch.bat"));
  EXPECT_EQ(backend.bells(), events);
  EXPECT_NE(row(24).find("HOME END ESC ENTER"), std::string::npos);
}

}  // namespace
}  // namespace vx
