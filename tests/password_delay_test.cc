// Wrong passwords cost time: the gates wait on the console's clock after each
// wrong answer, longer the more come in a row, drop what is typed meanwhile,
// and carry the count from and back to m.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "config/password_gates.h"
#include "program_fixture.h"

namespace vx {
namespace {

using test::add_menu;

constexpr std::int64_t kStart = 1700000000;

class PasswordDelay : public test::ProgramTest {
 protected:
  // A menu whose one entry, "secret", is protected by "abc"; the
  // configuration password is "cfg".
  void SetUp() override {
    ProgramTest::SetUp();
    MenuStore store = default_store(kColourDefaults);
    add_menu(store, "A", {"secret"});
    set_text(store.items[0][0].protected_, "y");
    set_text(store.program_password, "abc");
    set_text(store.config_password, "cfg");
    save_data(store);
  }
  // A fresh clock and script for another run of the program.
  void restart() {
    backend = HeadlessBackend{kStart};
    backend.push_seconds(1);
  }
  // Runs the program with the highlight on "secret".
  void run_on_entry() { run({"\xFE", "\xB0", "\xB0"}); }
  // Enter on the entry, then the answer and Enter.
  void answer(const std::string& password) {
    keys({key::kEnter});
    text(password);
    keys({key::kEnter});
  }
  std::string report() {
    Bytes b = read_bytes(kGateReportName);
    return std::string(b.begin(), b.end());
  }
};

TEST(GateDelay, DoublesFromOneSecondUpToThirty) {
  const int expected[] = {1, 2, 4, 8, 16, 30, 30, 30};
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(gate_delay_seconds(n), expected[n - 1]) << n;
  EXPECT_EQ(gate_delay_seconds(1000000), 30);
}

// With the count m hands over, the next wrong answer waits its delay: the
// right password typed during the wait is dropped and never launches, the
// status area says so all along, and the prompt is back once the delay has
// passed, not later.
TEST_F(PasswordDelay, AWrongAnswerWaitsItsDelayAndDropsWhatIsTyped) {
  const struct {
    int before;  // wrong answers in a row so far
    int delay;
  } cases[] = {{0, 1}, {1, 2}, {2, 4}, {3, 8}, {4, 16}, {5, 30}, {40, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    gate_failures = c.before;
    // A second short of the delay: still waiting, every key dropped.
    restart();
    answer("no");
    backend.push_seconds(c.delay - 1);
    answer("abc");
    run_on_entry();
    ASSERT_FALSE(ended);
    EXPECT_FALSE(exists("batch.bat"));
    EXPECT_EQ(backend.now(), kStart + c.delay);
    EXPECT_EQ(row(23).find("Wrong password."), 32u) << row(23);
    EXPECT_EQ(row(22).find_first_not_of(' ', 1), 78u) << "the prompt stayed: " << row(22);

    // The delay passed: the menu is back and the next Enter asks again.
    restart();
    answer("no");
    answer("abc");  // typed at once, during the wait
    backend.push_seconds(c.delay);
    keys({key::kEnter});
    run_on_entry();
    ASSERT_FALSE(ended);
    EXPECT_FALSE(exists("batch.bat"));
    EXPECT_EQ(backend.now(), kStart + 1 + c.delay);
    EXPECT_EQ(row(23).substr(19, 15), "Type password: ");
    EXPECT_EQ(row(22).substr(24, 20), "secret is protected.");
  }
}

// Both gates count in one row; a right answer at either ends it. m reads the
// count at the end and each failure of this menu from the report.
TEST_F(PasswordDelay, ARightAnswerEndsTheRowAndTheReportTellsM) {
  gate_failures = 3;
  keys({'c'});
  text("bad");  // the fourth in a row: 8 seconds
  keys({key::kEnter});
  backend.push_seconds(8);
  keys({'c'});
  text("cfg");
  keys({key::kEnter, key::kEsc});
  answer("no");  // the first of a new row: 1 second
  backend.push_seconds(1);
  answer("abc");
  run_on_entry();
  ASSERT_TRUE(ended);
  EXPECT_NE(script().find("Loading secret"), std::string::npos);
  EXPECT_EQ(report(), "0\nconfiguration 4\nprogram 1\n");

  // A row left standing at the end is the count m hands to the next menu.
  restart();
  std::filesystem::remove(kGateReportName);
  gate_failures = 1;
  answer("no");
  backend.push_seconds(2);
  keys({key::kEsc, key::kEsc});  // to the menu column, then Quit
  run_on_entry();
  ASSERT_TRUE(ended);
  EXPECT_EQ(report(), "2\nprogram 2\n");
}

// Started by hand, the menu counts from 0 and leaves no report behind.
TEST_F(PasswordDelay, AMenuStartedByHandWritesNoReport) {
  answer("no");
  backend.push_seconds(1);
  answer("abc");
  run_on_entry();
  ASSERT_TRUE(ended);
  EXPECT_FALSE(exists(kGateReportName));
}

}  // namespace
}  // namespace vx
