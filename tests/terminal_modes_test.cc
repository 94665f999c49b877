// The list of terminal modes the menu switches on and m switches off: from
// the terminal's own capabilities where its entry has them, else in xterm's
// form; the mouse off in every form.
#include "protocol/terminal_modes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vx {
namespace {

// An entry with the given strings; XM's parameter picks "XM:1" or "XM:0".
class FakeTerminfo : public TerminfoSource {
 public:
  explicit FakeTerminfo(std::map<std::string, std::string> strings)
      : strings_(std::move(strings)) {}
  std::optional<std::string> string(const char* name, int parameter) const override {
    std::string key = name;
    if (key == "XM") key += parameter != 0 ? ":1" : ":0";
    const auto found = strings_.find(key);
    if (found == strings_.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::map<std::string, std::string> strings_;
};

const ModeSwitch& mode_of(const std::vector<ModeSwitch>& modes, TerminalMode mode) {
  for (const ModeSwitch& entry : modes) {
    if (entry.mode == mode) return entry;
  }
  static const ModeSwitch none{};
  ADD_FAILURE() << "mode missing from the list";
  return none;
}

constexpr const char* kEveryMouseFormOff =
    "\033[?9l\033[?1000l\033[?1002l\033[?1003l\033[?1005l\033[?1006l\033[?1015l";

TEST(TerminalModes, FromTheEntryWhereItHasThem) {
  const FakeTerminfo xterm({{"smcup", "\033[?1049h"},
                            {"rmcup", "\033[?1049l$<5>"},
                            {"smkx", "\033[?1h\033="},
                            {"rmkx", "\033[?1l\033>"},
                            {"kmous", "\033[<"},
                            {"XM:1", "\033[?1006;1000h"},
                            {"XM:0", "\033[?1006;1000l"},
                            {"BE", "\033[?2004h"},
                            {"BD", "\033[?2004l"}});
  const std::vector<ModeSwitch> modes = terminal_modes(xterm);
  ASSERT_EQ(modes.size(), 4u);
  EXPECT_EQ(modes[0].mode, TerminalMode::alternate_screen);
  EXPECT_EQ(modes[0].on, "\033[?1049h");
  EXPECT_EQ(modes[0].off, "\033[?1049l") << "padding left out";
  EXPECT_EQ(mode_of(modes, TerminalMode::keypad_transmit).on, "\033[?1h\033=");
  const ModeSwitch& mouse = mode_of(modes, TerminalMode::mouse_reports);
  EXPECT_EQ(mouse.on, "\033[?1006;1000h");
  EXPECT_EQ(mouse.off, std::string("\033[?1006;1000l") + kEveryMouseFormOff);
  EXPECT_EQ(mode_of(modes, TerminalMode::bracketed_paste).on, "\033[?2004h");
  // Off in the reverse order of on: the alternate screen is left last.
  EXPECT_EQ(all_modes_off(modes), std::string("\033[?2004l\033[?1006;1000l") + kEveryMouseFormOff +
                                      "\033[?1l\033>\033[?1049l");
}

// An entry without the modes: the menu switches on only what is safe
// without them, and the offs are xterm's, which other terminals ignore.
TEST(TerminalModes, XtermFormsWhereTheEntryLacksThem) {
  const std::vector<ModeSwitch> bare =
      terminal_modes(FakeTerminfo(std::map<std::string, std::string>{}));
  EXPECT_EQ(mode_of(bare, TerminalMode::alternate_screen).on, "");
  EXPECT_EQ(mode_of(bare, TerminalMode::alternate_screen).off, "\033[?1049l");
  EXPECT_EQ(mode_of(bare, TerminalMode::keypad_transmit).on, "");
  EXPECT_EQ(mode_of(bare, TerminalMode::keypad_transmit).off, "\033[?1l\033>");
  EXPECT_EQ(mode_of(bare, TerminalMode::mouse_reports).on, "") << "no mouse without kmous";
  EXPECT_EQ(mode_of(bare, TerminalMode::mouse_reports).off, kEveryMouseFormOff);
  EXPECT_EQ(mode_of(bare, TerminalMode::bracketed_paste).on, "\033[?2004h");
  EXPECT_EQ(mode_of(bare, TerminalMode::bracketed_paste).off, "\033[?2004l");

  // A mouse key but no switch of its own: reports asked for in xterm's way.
  const std::vector<ModeSwitch> screen =
      terminal_modes(FakeTerminfo(std::map<std::string, std::string>{{"kmous", "\033[M"}}));
  EXPECT_EQ(mode_of(screen, TerminalMode::mouse_reports).on, "\033[?1000h\033[?1006h");
}

TEST(TerminalModes, PaddingIsLeftOut) {
  EXPECT_EQ(without_padding("\033[H$<5>\033[2J$<2*/>"), "\033[H\033[2J");
  EXPECT_EQ(without_padding("$<a>x$<"), "$<a>x$<") << "no delay: kept as it is";
}

}  // namespace
}  // namespace vx
