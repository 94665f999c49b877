// m at a kiosk's limits: the steps of ending a program on a given clock,
// real programs and their groups ended at a deadline, waits for a key that
// end at a limit, the deadlines a session gives its menus, programs and
// screen savers, and the notice read by the rule for root and shown sanely.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "menu_fixture.h"
#include "wrapper/cutoff.h"
#include "wrapper/kiosk_limits.h"
#include "wrapper/kiosk_notice.h"
#include "wrapper/script.h"
#include "wrapper/terminal_system.h"

namespace vx {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A clock that stands still until a test moves it.
struct FakeClock {
  SteadyTime time{std::chrono::hours(1000)};
  SteadyClock clock() {
    return [this] { return time; };
  }
};

TEST(CutoffSequence, HangUpAtTheDeadlineKillAfterTheGrace) {
  const SteadyTime start{std::chrono::hours(5)};
  CutoffSequence sequence(start + seconds(30), kEndGrace);
  const struct {
    seconds at;
    CutoffStep step;
    bool begun;
  } steps[] = {
      {seconds(0), {0, seconds(30)}, false},
      {seconds(29), {0, seconds(1)}, false},
      // Looked at late: the grace counts from the hang-up.
      {seconds(31), {SIGHUP, seconds(10)}, true},
      {seconds(35), {0, seconds(6)}, true},
      {seconds(41), {SIGKILL, std::nullopt}, true},
      {seconds(50), {0, std::nullopt}, true},
      {seconds(5000), {0, std::nullopt}, true},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(sequence.at(start + s.at), s.step) << s.at.count();
    EXPECT_EQ(sequence.begun(), s.begun) << s.at.count();
  }
}

// Whether the process is gone, or a zombie that nobody has reaped yet.
bool gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  return text.empty() || (close != std::string::npos && text.compare(close + 2, 1, "Z") == 0);
}

class CutoffRun : public test::TempDirTest {
 protected:
  // Runs a shell command line in a group of its own, ended `after` from now
  // with the given grace; the time it took comes in `took`.
  CommandEnd run(const std::string& command, milliseconds after, milliseconds grace) {
    ChildSetup setup;
    setup.own_group = true;
    setup.continue_stopped = true;
    setup.deadline = steady_now() + after;
    setup.grace = grace;
    const SteadyTime start = steady_now();
    const CommandEnd end = run_program("/bin/sh", {"-c", command}, setup);
    took = std::chrono::duration_cast<milliseconds>(steady_now() - start);
    return end;
  }
  milliseconds took{0};
};

TEST_F(CutoffRun, AProgramIsEndedAtItsDeadlineByTheHangUpOrAfterTheGraceByKill) {
  // A program that ends before its deadline is no business of the cut-off.
  CommandEnd end = run("exit 3", seconds(60), seconds(60));
  EXPECT_EQ(end.exit_status, 3);
  EXPECT_FALSE(end.cut_off);
  EXPECT_LT(took, seconds(10));

  end = run("exec sleep 100", milliseconds(300), seconds(60));
  EXPECT_EQ(end.signal, SIGHUP);
  EXPECT_TRUE(end.cut_off);
  EXPECT_GE(took, milliseconds(300));
  EXPECT_LT(took, seconds(10));

  // Stopped, it is continued to see the hang-up.
  end = run("kill -STOP $$; exec sleep 100", milliseconds(300), seconds(60));
  EXPECT_EQ(end.signal, SIGHUP);

  end = run("trap '' HUP; exec sleep 100", milliseconds(300), milliseconds(700));
  EXPECT_EQ(end.signal, SIGKILL);
  EXPECT_TRUE(end.cut_off);
  EXPECT_GE(took, milliseconds(1000));
  EXPECT_LT(took, seconds(10));
}

// What of the program's group outlives the hang-up is killed when the
// grace has passed, though it is no child of m's.
TEST_F(CutoffRun, TheRestOfTheGroupIsKilledAfterTheGrace) {
  const CommandEnd end = run("(trap '' HUP; exec sleep 100) & echo $! >member; exec sleep 100",
                             milliseconds(300), milliseconds(700));
  EXPECT_EQ(end.signal, SIGHUP);
  EXPECT_GE(took, milliseconds(1000));
  std::ifstream file("member");
  pid_t member = 0;
  ASSERT_TRUE(file >> member);
  // SIGKILL has been sent; the kernel may take a moment to carry it out.
  const SteadyTime until = steady_now() + seconds(2);
  while (!gone(member) && steady_now() < until) ::usleep(10000);
  EXPECT_TRUE(gone(member));
}

// m's own waits for a key, with the terminal's input a pipe.
class KeyWait : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_EQ(::pipe(pipe_), 0);
    saved_ = ::dup(STDIN_FILENO);
    ::dup2(pipe_[0], STDIN_FILENO);
  }
  void TearDown() override {
    ::dup2(saved_, STDIN_FILENO);
    ::close(saved_);
    ::close(pipe_[0]);
    ::close(pipe_[1]);
    TempDirTest::TearDown();
  }
  void type(const std::string& keys) {
    ASSERT_EQ(::write(pipe_[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  TerminalState terminal;
  TerminalSystem system{terminal, true, true};

 private:
  int pipe_[2] = {-1, -1};
  int saved_ = -1;
};

TEST_F(KeyWait, AWaitForAKeyEndsAtTheIdleLimitOrTheDeadline) {
  const struct {
    const char* name;
    std::optional<milliseconds> deadline;
    LimitReached deadline_limit;
    std::optional<seconds> key_idle;
    LimitReached reached;
  } cases[] = {
      {"the deadline", milliseconds(200), LimitReached::session, std::nullopt,
       LimitReached::session},
      {"a screen saver's deadline", milliseconds(200), LimitReached::idle, std::nullopt,
       LimitReached::idle},
      {"the idle limit, from the wait's start", std::nullopt, LimitReached::session, seconds(1),
       LimitReached::idle},
      {"the deadline before the idle limit", milliseconds(200), LimitReached::session, seconds(60),
       LimitReached::session},
      {"the idle limit before the deadline", seconds(60), LimitReached::session, seconds(1),
       LimitReached::idle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunLimits limits;
    limits.clock = steady_now;
    if (c.deadline) limits.deadline = steady_now() + *c.deadline;
    limits.deadline_limit = c.deadline_limit;
    limits.key_idle = c.key_idle;
    system.set_limits(limits);
    EXPECT_EQ(system.read_key(), std::nullopt);
    EXPECT_EQ(system.reached(), c.reached);
    EXPECT_TRUE(system.limit_reached());
    // A key before the limit is a key; new limits forget the old end.
    type("x");
    if (c.deadline) limits.deadline = steady_now() + seconds(60);
    system.set_limits(limits);
    EXPECT_EQ(system.read_key(), 'x');
    EXPECT_FALSE(system.limit_reached());
  }
  // Without limits the wait is the one it always was.
  system.set_limits({});
  type("\n");
  EXPECT_TRUE(system.wait_key());
  EXPECT_FALSE(system.limit_reached());
}

// The interpreter stops where a limit cut the script short: no message on
// the program that m ended, no pause, no return to the menu.
class LimitedSystem : public System {
 public:
  CommandEnd run_command(const std::string&) override {
    log.push_back("run");
    reached = true;
    return CommandEnd{0, SIGHUP, true};
  }
  bool change_directory(const std::string&) override { return true; }
  void clear_screen() override {}
  void print(const std::string& text) override { log.push_back("print " + text); }
  void print_line(const std::string& text) override { log.push_back("print " + text); }
  bool wait_key() override {
    log.push_back("key");
    return true;
  }
  bool limit_reached() const override { return reached; }

  std::vector<std::string> log;
  bool reached = false;
};

TEST(LimitedScript, TheScriptGoesNoFurtherThanTheLimit) {
  LimitedSystem system;
  ScriptInterpreter interpreter(system, nullptr, "/");
  const ScriptOutcome outcome = interpreter.run(parse_script(
      "@echo off\r\ncls\r\necho Loading X . . .\r\nc:\r\ncd \\\r\nsleep 100\r\nc:\r\ncd \\\r\nm "));
  EXPECT_EQ(system.log, (std::vector<std::string>{"print Loading X . . .", "run"}));
  EXPECT_FALSE(outcome.call_menu);
  EXPECT_TRUE(outcome.command_end.cut_off);
}

TEST(KioskLimits, WhatEachMenuScriptAndWaitGets) {
  FakeClock fake;
  const SteadyTime start = fake.time;
  KioskLimits limits(seconds(300), seconds(3600), fake.clock());
  using Variables = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(limits.menu_variables(), (Variables{{kIdleLogoutVariable, "300"},
                                                {kIdleLeftVariable, "300"},
                                                {kSessionLeftVariable, "3600"}}));
  EXPECT_EQ(limits.menu_limits().deadline, start + seconds(3600) + kMenuSlack);

  // The seconds left are rounded up: the menu's limits are never earlier
  // than m's.
  fake.time += milliseconds(10500);
  EXPECT_EQ(limits.menu_variables(), (Variables{{kIdleLogoutVariable, "300"},
                                                {kIdleLeftVariable, "290"},
                                                {kSessionLeftVariable, "3590"}}));

  // A menu that launched its screen saver left 79 s of idle time: the saver
  // gets that, any other program the session's end and a whole idle time
  // for each wait for a key.
  limits.menu_reported("79\n");
  RunLimits saver = limits.script_limits(true);
  EXPECT_EQ(saver.deadline, fake.time + seconds(79));
  EXPECT_EQ(saver.deadline_limit, LimitReached::idle);
  EXPECT_EQ(saver.key_idle, std::nullopt);
  EXPECT_EQ(saver.grace, kEndGrace);
  ASSERT_TRUE(saver.clock);
  EXPECT_EQ(saver.clock(), fake.time);
  const RunLimits program = limits.script_limits(false);
  EXPECT_EQ(program.deadline, start + seconds(3600));
  EXPECT_EQ(program.deadline_limit, LimitReached::session);
  EXPECT_EQ(program.key_idle, seconds(300));
  EXPECT_EQ(limits.wait_limits().deadline, fake.time + seconds(79));

  // The idle time runs on through the saver.
  fake.time += seconds(78);
  EXPECT_EQ(limits.reached(), LimitReached::none);
  fake.time += seconds(1);
  EXPECT_EQ(limits.reached(), LimitReached::idle);
  // A saver ended by a key: someone is there.
  limits.activity();
  EXPECT_EQ(limits.reached(), LimitReached::none);
  EXPECT_EQ(limits.script_limits(true).deadline, fake.time + seconds(300));
  // A report that is none changes nothing.
  limits.menu_reported("soon\n");
  EXPECT_EQ(limits.script_limits(true).deadline, fake.time + seconds(300));

  // Near the session's end, the saver's deadline is the session's.
  fake.time = start + seconds(3500);
  limits.activity();
  saver = limits.script_limits(true);
  EXPECT_EQ(saver.deadline, start + seconds(3600));
  EXPECT_EQ(saver.deadline_limit, LimitReached::session);
  fake.time = start + seconds(3600);
  EXPECT_EQ(limits.reached(), LimitReached::session);
}

TEST(KioskLimits, NoLimitsNothingLimited) {
  FakeClock fake;
  KioskLimits limits(seconds(0), seconds(0), fake.clock());
  EXPECT_FALSE(limits.any());
  EXPECT_TRUE(limits.menu_variables().empty());
  for (const RunLimits& run : {limits.menu_limits(), limits.script_limits(true),
                               limits.script_limits(false), limits.wait_limits()}) {
    EXPECT_FALSE(run.clock);
    EXPECT_EQ(run.deadline, std::nullopt);
    EXPECT_EQ(run.key_idle, std::nullopt);
  }
  limits.menu_reported("0\n");
  fake.time += std::chrono::hours(24 * 365);
  EXPECT_EQ(limits.reached(), LimitReached::none);

  // Only an idle logout: programs run as long as they like.
  KioskLimits idle_only(seconds(60), seconds(0), fake.clock());
  EXPECT_EQ(idle_only.script_limits(false).deadline, std::nullopt);
  EXPECT_EQ(idle_only.script_limits(false).key_idle, seconds(60));
  EXPECT_EQ(idle_only.menu_limits().deadline, std::nullopt);
}

TEST(KioskLimits, WhatMSaysAtTheEnd) {
  FakeClock fake;
  EXPECT_EQ(KioskLimits(seconds(600), seconds(0), fake.clock()).end_message(LimitReached::idle),
            "m-kiosk: the session ended after 10 minutes without a key.");
  EXPECT_EQ(KioskLimits(seconds(0), seconds(60), fake.clock()).end_message(LimitReached::session),
            "m-kiosk: the session's time is up.");
  const std::map<long long, std::string> words = {
      {1, "1 second"},     {4, "4 seconds"},     {90, "90 seconds"}, {60, "1 minute"},
      {600, "10 minutes"}, {5400, "90 minutes"}, {3600, "1 hour"},   {7200, "2 hours"},
  };
  for (const auto& [length, text] : words) EXPECT_EQ(duration_words(seconds(length)), text);
}

// The idle time that the menu left goes on through a screen saver: the
// saver's program is ended when it is used up, and the limit is the idle
// one.
TEST_F(KeyWait, AScreenSaverIsEndedWhenTheIdleTimeIsUsedUp) {
  KioskLimits limits(seconds(600), seconds(3600), steady_now);
  limits.menu_reported("1\n");
  system.set_limits(limits.script_limits(true));
  const SteadyTime start = steady_now();
  const CommandEnd end = system.run_command("exec sleep 100");
  EXPECT_GE(steady_now() - start, milliseconds(900));
  EXPECT_TRUE(end.cut_off);
  EXPECT_EQ(end.signal, SIGHUP);
  EXPECT_EQ(system.reached(), LimitReached::idle);
  EXPECT_EQ(limits.reached(), LimitReached::idle);
}

TEST(KioskNotice, ControlCharactersNeverReachTheTerminal) {
  const struct {
    std::string bytes;
    bool utf8;
    std::string shown;
  } cases[] = {
      {"Rules\r\nNo games.\n\tBe kind.\n", true, "Rules\nNo games.\n\tBe kind.\n"},
      {"a\033]2;x\007b\rc\x7f", true, "a?]2;x?b?c?"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true,
       "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      // C1 controls (U+009B is a CSI) and bytes of no whole character.
      {"a\xC2\x9B"
       "1m",
       true, "a??1m"},
      {"a\x9B"
       "1m",
       true, "a?1m"},
      {"\xC0\xAF \xED\xA0\x80 \xE2\x82", true, "?? ??? ??"},
      {"caf\xE9 \x9B"
       "1m",
       false, "caf\xE9 ?1m"},
  };
  for (const auto& c : cases) EXPECT_EQ(notice_display_text(c.bytes, c.utf8), c.shown) << c.bytes;
}

TEST(KioskNotice, PagesOfWholeLinesThatFitAboveThePrompt) {
  const struct {
    const char* name;
    std::string text;
    int rows;
    int columns;
    std::vector<std::string> pages;
  } cases[] = {
      {"one page", "a\nb\n", 3, 10, {"a\nb\n"}},
      {"two", "a\nb\nc\n", 3, 10, {"a\nb\n", "c\n"}},
      {"no line end at the end", "a\nb", 24, 80, {"a\nb\n"}},
      {"empty", "", 24, 80, {""}},
      {"a long line wraps", "aaaaaaaaaaaa\nb\n", 3, 10, {"aaaaaaaaaaaa\n", "b\n"}},
      {"a full line is one row", "aaaaaaaaaa\nb\n", 3, 10, {"aaaaaaaaaa\nb\n"}},
      {"tabs to the next stop", "\t\tab\nc\n", 3, 10, {"\t\tab\n", "c\n"}},
      {"wide characters count twice",
       "\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80"
       "x\nb\n",
       3,
       10,
       {"\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80x\n", "b\n"}},
      {"a line longer than a page",
       "a\n" + std::string(40, 'x') + "\nb\n",
       3,
       10,
       {"a\n", std::string(40, 'x') + "\n", "b\n"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(notice_pages(c.text, c.rows, c.columns, true), c.pages) << c.name;
}

class NoticeFile : public test::TempDirTest {};

// The notice is read as the settings file is: root's, in root's folders,
// writable by nobody else. Whatever fails is named with the file.
TEST_F(NoticeFile, IsReadByTheRuleForRoot) {
  // A file of root's that anyone may read, on every machine.
  const NoticeRead passwd = read_notice("/etc/passwd");
  EXPECT_EQ(passwd.problem, "");
  EXPECT_NE(passwd.text.find("root:"), std::string::npos);

  const std::string here = std::filesystem::current_path().string();
  EXPECT_EQ(read_notice(here + "/missing.txt")
                .problem.rfind("the notice " + here + "/missing.txt cannot be shown: ", 0),
            0u);
  EXPECT_NE(read_notice("/etc/no-such-notice-here").problem.find("it does not exist"),
            std::string::npos);
  if (::getuid() != 0) {
    std::ofstream("mine.txt") << "x";
    const std::string problem = read_notice(here + "/mine.txt").problem;
    EXPECT_EQ(problem.rfind("the notice " + here + "/mine.txt cannot be shown: ", 0), 0u)
        << problem;
  } else {
    // A file of root's that others may write.
    std::ofstream("open.txt") << "x";
    ::chmod("open.txt", 0666);
    ::chmod(here.c_str(), 0755);
    const std::string problem = read_notice(here + "/open.txt").problem;
    EXPECT_NE(problem.find("cannot be shown: it is writable by"), std::string::npos) << problem;
  }
}

}  // namespace
}  // namespace vx
