// What a start of the program answers before any console opens, and what
// the environment adds to the invocation.
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include "types/version.h"

namespace vx {
namespace {

// Feeds arguments and environment values to read_command_line and checks which of two results
// comes back: a StartAnswer with its text and exit status, or an Invocation for the menu. The
// first test covers arguments that end in an answer; the second keeps one valid set of arguments
// and varies only the environment. The caller passes in the usage text, so --help must return
// exactly this string.
constexpr const char* kTestUsage = "usage text\n";

TEST(CommandLine, AnswersThatNeedNoMenu) {
  const struct {
    std::vector<std::string> args;
    std::string text;
    int status;
  } cases[] = {
      {{"--help"}, kTestUsage, 0},
      {{"--version"}, std::string("velmarix ") + kVersion + "\n", 0},
      // Only alone are they asked by a person; else they are no marker.
      {{"--help", "x"}, kInvocationError, 1},
      {{}, kInvocationError, 1},
      {{"x"}, kInvocationError, 1},
      {{"\xFE", "\xC0", "\xB0"}, kInvocationError, 1},
  };
  for (const auto& c : cases) {
    const auto start = read_command_line(c.args, StartEnvironment{}, kTestUsage);
    // std::get throws on the wrong alternative, so the kind of result is asserted before its
    // fields are read.
    ASSERT_TRUE(std::holds_alternative<StartAnswer>(start)) << ::testing::PrintToString(c.args);
    EXPECT_EQ(std::get<StartAnswer>(start).text, c.text) << ::testing::PrintToString(c.args);
    EXPECT_EQ(std::get<StartAnswer>(start).status, c.status) << ::testing::PrintToString(c.args);
  }
}

TEST(CommandLine, EnvironmentSetsKioskDataFileAndGateFailures) {
  // A kiosk value of "0" still turns the kiosk on. A negative failure count, or one of twenty
  // digits, gives no value, while 123456789 is cut to 1000000.
  const struct {
    StartEnvironment environment;
    bool kiosk;
    std::string data_file;
    std::optional<int> gate_failures;
  } cases[] = {
      {{nullptr, nullptr, nullptr}, false, kDataFileName, std::nullopt},
      {{"", "", "0"}, false, kDataFileName, 0},
      {{"1", nullptr, "7"}, true, kDataFileName, 7},
      {{"0", "/run/menu/velmarix.dat", "-1"}, true, "/run/menu/velmarix.dat", std::nullopt},
      {{nullptr, nullptr, "99999999999999999999"}, false, kDataFileName, std::nullopt},
      {{nullptr, nullptr, "123456789"}, false, kDataFileName, 1000000},
  };
  for (const auto& c : cases) {
    const auto start = read_command_line({"\xFD", "\xB2", "\xAF"}, c.environment, kTestUsage);
    ASSERT_TRUE(std::holds_alternative<Invocation>(start));
    const Invocation& invocation = std::get<Invocation>(start);
    EXPECT_TRUE(invocation.mono);
    // The index bytes count from 0xB0: 0xB2 gives menu 2, and 0xAF, one below, gives item -1.
    EXPECT_EQ(invocation.selection.menu_index, 2);
    EXPECT_EQ(invocation.selection.item_index, -1);
    EXPECT_EQ(invocation.kiosk, c.kiosk) << (c.environment.kiosk ? c.environment.kiosk : "unset");
    EXPECT_EQ(invocation.data_file, c.data_file);
    EXPECT_EQ(invocation.gate_failures, c.gate_failures);
  }
}

}  // namespace
}  // namespace vx
