// The terminal backend on a real pseudo-terminal: each case runs the backend
// in a child process whose controlling terminal is the pty, types into the
// master side and reads back what the backend draws and the keys it reports.
#include "screen/terminal_backend.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "protocol/launch_protocol.h"
#include "screen/terminal_input.h"
#include "types/keys.h"

namespace vx {
namespace {

using terminal::kUnknownKey;

constexpr auto kTimeLimit = std::chrono::seconds(10);

// What xterm-256color's terminfo entry (XM) sends to switch the SGR
// mouse reports on and off.
constexpr const char* kMouseOn = "\033[?1006;1000h";
constexpr const char* kMouseOff = "\033[?1006;1000l";

bool terminfo_exists(const std::string& name) {
  for (const char* dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name[0]));
    for (const std::string& sub : {std::string(1, name[0]), std::string(hex)}) {
      if (access((std::string(dir) + "/" + sub + "/" + name).c_str(), R_OK) == 0) return true;
    }
  }
  return false;
}

// The terminal types whose key dialects are tried, those installed here.
std::vector<std::string> installed_dialects() {
  std::vector<std::string> terms;
  for (const char* term : {"xterm-256color", "tmux-256color", "rxvt-unicode", "linux"}) {
    if (terminfo_exists(term)) terms.push_back(term);
  }
  return terms;
}

// Written by the child straight to the terminal, so that the parent can tell
// where in the output stream the child has got to.
void mark(const std::string& text) {
  const std::string framed = "<<" + text + ">>";
  if (write(STDOUT_FILENO, framed.data(), framed.size()) < 0) _exit(4);
}

Grid blank_grid() {
  Grid grid;
  grid.fill(0x0720);
  return grid;
}

void put(Grid& grid, int row, int column, const std::string& text, int attribute) {
  for (unsigned char c : text) {
    grid[row * kScreenColumns + column++] = static_cast<CellWord>(attribute << 8 | c);
  }
}

// Opens the backend in the child as the program does, with the locale and
// the options of the child's environment.
std::unique_ptr<TerminalBackend> open_from_environment(std::string& error) {
  std::setlocale(LC_ALL, "");
  return TerminalBackend::open(
      TerminalOptions::from(std::getenv("TERM"), std::getenv(kAsciiVariable),
                            std::getenv(kMouseVariable)),
      error);
}

// Opens the backend in the child, or reports why not and ends the child.
std::unique_ptr<TerminalBackend> open_or_report() {
  std::string error;
  auto terminal = open_from_environment(error);
  if (!terminal) {
    mark("FAIL:" + error);
    _exit(3);
  }
  return terminal;
}

const char* kind_name(MouseEvent::Kind kind) {
  switch (kind) {
    case MouseEvent::Kind::click:
      return "click";
    case MouseEvent::Kind::double_click:
      return "double";
    case MouseEvent::Kind::wheel_up:
      return "wheel-up";
    case MouseEvent::Kind::wheel_down:
      return "wheel-down";
  }
  return "?";
}

// How the child reports a mouse event: "M:click:2:4" for a click on grid row
// 2, column 4.
std::string mouse_mark(const MouseEvent& event) {
  return std::string("M:") + kind_name(event.kind) + ":" + std::to_string(event.row) + ":" +
         std::to_string(event.column);
}

// Reads keys, mouse events and pastes and reports each until q; shows the
// view again after a change of size, as the console does.
void echo_keys(TerminalBackend& terminal, const ConsoleView& view) {
  for (;;) {
    const InputEvent input = terminal.read_input();
    switch (input.kind) {
      case InputEvent::Kind::resize:
        terminal.present(view);
        continue;
      case InputEvent::Kind::mouse:
        mark(mouse_mark(input.mouse));
        continue;
      case InputEvent::Kind::paste:
        mark("P:" + input.text);
        continue;
      case InputEvent::Kind::key:
        break;
    }
    char text[16];
    std::snprintf(text, sizeof text, "K:%04X", input.key);
    mark(text);
    if (input.key == 'q') return;
  }
}

// A child body: reports every key until q, then gives the terminal back.
void key_echo_child() {
  auto terminal = open_or_report();
  const Grid grid = blank_grid();
  const ConsoleView view{grid, 0, 0, false, false};
  terminal->present(view);
  mark("READY");
  echo_keys(*terminal, view);
  terminal->restore();
  mark("DONE");
}

class PtyChild {
 public:
  PtyChild(const std::string& term, int columns, int rows, const std::function<void()>& body) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return;
    tcgetattr(slave, &modes_at_start_);
    pid_ = fork();
    if (pid_ == 0) {
      close(master_);
      if (login_tty(slave) != 0) _exit(5);
      setenv("TERM", term.c_str(), 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      // The glyphs and the mouse as they are by default; a case's body may
      // set these again.
      unsetenv(kAsciiVariable);
      unsetenv(kMouseVariable);
      rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      body();
      _exit(0);
    }
    close(slave);
  }
  ~PtyChild() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // The pty's modes before the child ran, and now.
  const termios& modes_at_start() const { return modes_at_start_; }
  termios modes() const {
    termios now{};
    tcgetattr(master_, &now);
    return now;
  }

  void send(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
  }

  // Everything the child wrote before text, which is consumed too; nothing
  // when text does not come within the time limit.
  std::optional<std::string> read_until(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    for (;;) {
      const auto found = output_.find(text);
      if (found != std::string::npos) {
        std::string before = output_.substr(0, found);
        output_.erase(0, found + text.size());
        return before;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !read_some(static_cast<int>(left.count()))) return std::nullopt;
    }
  }

  // The text of the next <<...>> mark and the output before it.
  std::optional<std::pair<std::string, std::string>> next_mark() {
    auto before = read_until("<<");
    if (!before) return std::nullopt;
    auto text = read_until(">>");
    if (!text) return std::nullopt;
    return std::make_pair(*text, *before);
  }

  // The child's wait status, draining its output meanwhile; -1 on time out.
  int wait_exit() {
    const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        while (read_some(0)) {
        }
        return status;
      }
      read_some(20);
    }
    return -1;
  }

  const std::string& unread() const { return output_; }

 private:
  bool read_some(int timeout_ms) {
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, timeout_ms) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  termios modes_at_start_{};
  bool reaped_ = false;
  std::string output_;
};

void expect_same_modes(const termios& actual, const termios& expected) {
  EXPECT_EQ(actual.c_iflag, expected.c_iflag);
  EXPECT_EQ(actual.c_oflag, expected.c_oflag);
  EXPECT_EQ(actual.c_cflag, expected.c_cflag);
  EXPECT_EQ(actual.c_lflag, expected.c_lflag);
  EXPECT_TRUE(std::equal(std::begin(actual.c_cc), std::end(actual.c_cc), std::begin(expected.c_cc)))
      << "control characters differ";
}

KeyCode parse_key(const std::string& mark_text) {
  if (mark_text.rfind("K:", 0) != 0) return 0;
  return static_cast<KeyCode>(std::stoul(mark_text.substr(2), nullptr, 16));
}

TEST(TerminalBackend, KeysOfEveryTerminalDialect) {
  const struct {
    const char* bytes;
    KeyCode key;
  } keys[] = {
      {"\033[A", key::kUp},
      {"\033OA", key::kUp},
      {"\033[B", key::kDown},
      {"\033OB", key::kDown},
      {"\033[C", key::kRight},
      {"\033OC", key::kRight},
      {"\033[D", key::kLeft},
      {"\033OD", key::kLeft},
      {"\033[H", key::kHome},
      {"\033OH", key::kHome},
      {"\033[1~", key::kHome},
      {"\033[7~", key::kHome},
      {"\033[F", key::kEnd},
      {"\033OF", key::kEnd},
      {"\033[4~", key::kEnd},
      {"\033[8~", key::kEnd},
      {"\033[2~", key::kInsert},
      {"\033[3~", key::kDelete},
      {"\033[5~", 0x4900},
      {"\033[6~", 0x5100},
      {"\033OP", key::kF1},
      {"\033OQ", key::kF2},
      {"\033OR", key::kF3},
      {"\033OS", key::kF4},
      {"\033[11~", key::kF1},
      {"\033[12~", key::kF2},
      {"\033[13~", key::kF3},
      {"\033[14~", key::kF4},
      {"\033[15~", key::kF5},
      {"\033[[A", key::kF1},
      {"\033[[B", key::kF2},
      {"\033[[C", key::kF3},
      {"\033[[D", key::kF4},
      {"\033[[E", key::kF5},
      {"\033[17~", key::kF6},
      {"\033[18~", key::kF7},
      {"\033[19~", key::kF8},
      {"\033[20~", key::kF9},
      {"\033[1;5A", key::kCtrlUp},
      {"\033[1;5B", key::kCtrlDown},
      {"\033Oa", key::kCtrlUp},
      {"\033Ob", key::kCtrlDown},
      {"\r", key::kEnter},
      {"\n", key::kEnter},
      {"\x7f", key::kBackspace},
      {"\b", key::kBackspace},
      {"\t", key::kTab},
      {"\033", key::kEsc},
      {"a", 'a'},
      {"Y", 'Y'},
      {" ", ' '},
      {"~", '~'},
      {"\x05", 0x05},
      {"\xc3\xa9", 0x82},
      {"\xe2\x95\x90", 0xCD},
      {"\xc2\xa0", 0xFF},
      {"\033[1;2A", kUnknownKey},
      {"\033[24~", kUnknownKey},
      {"\033[Z", kUnknownKey},
      {"\033[1;5D", kUnknownKey},
      {"\033O2P", kUnknownKey},
      // Characters without a code, and arrows typed as text, are dropped.
      {"\xe2\x82\xac"
       "b",
       'b'},
      {"\xe2\x86\x90"
       "c",
       'c'},
  };
  const std::vector<std::string> terms = installed_dialects();
  for (const std::string& term : terms) {
    SCOPED_TRACE(term);
    PtyChild child(term, 80, 25, key_echo_child);
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.read_until("<<READY>>")) << child.unread();
    for (const auto& k : keys) {
      child.send(k.bytes);
      const auto reply = child.next_mark();
      ASSERT_TRUE(reply) << "no key for " << testing::PrintToString(std::string(k.bytes));
      EXPECT_EQ(parse_key(reply->first), k.key)
          << testing::PrintToString(std::string(k.bytes)) << " gave " << reply->first;
    }
    child.send("q");
    ASSERT_TRUE(child.read_until("<<K:0071>>"));
    ASSERT_TRUE(child.read_until("<<DONE>>"));
    EXPECT_EQ(child.wait_exit(), 0);
  }
  EXPECT_FALSE(terms.empty()) << "no terminfo entry of the tested terminals is installed";
}

// The keys the child reports until the z sent after each case; nothing when
// the z does not come.
std::optional<std::vector<KeyCode>> keys_until_z(PtyChild& child) {
  child.send("z");
  std::vector<KeyCode> keys;
  for (;;) {
    const auto reply = child.next_mark();
    if (!reply) return std::nullopt;
    const KeyCode key = parse_key(reply->first);
    if (key == 'z') return keys;
    keys.push_back(key);
  }
}

TEST(TerminalBackend, LoneEscIsAnsweredAfterTheEscapeDelay) {
  for (const std::string& term : installed_dialects()) {
    SCOPED_TRACE(term);
    PtyChild child(term, 80, 25, key_echo_child);
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.read_until("<<READY>>")) << child.unread();
    const auto sent = std::chrono::steady_clock::now();
    child.send("\033");
    const auto reply = child.next_mark();
    const auto waited = std::chrono::steady_clock::now() - sent;
    ASSERT_TRUE(reply) << "Esc alone was never answered";
    EXPECT_EQ(parse_key(reply->first), key::kEsc) << reply->first;
    // The backend waits kEscapeTimeoutMs for more; the rest is slack for a
    // busy machine.
    EXPECT_LT(waited, std::chrono::milliseconds(500));
    const auto after = keys_until_z(child);
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->empty()) << "a lone Esc gave more than one key";
    child.send("q");
    EXPECT_EQ(child.wait_exit(), 0);
  }
}

// Sends each part after a pause well inside the escape delay, so that the
// child reads the parts apart. The pause shapes the input; it does not wait
// for output. False when a pause ran long (a busy machine), which makes the
// attempt void: the parts may then rightly be taken apart.
bool send_in_parts(PtyChild& child, const std::vector<std::string>& parts) {
  constexpr auto kPause = std::chrono::milliseconds(5);
  static_assert(terminal::kEscapeTimeoutMs > 15);
  constexpr auto kLongest = std::chrono::milliseconds(15);
  bool in_time = true;
  auto last = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) {
      std::this_thread::sleep_for(kPause);
      if (std::chrono::steady_clock::now() - last > kLongest) in_time = false;
    }
    child.send(parts[i]);
    last = std::chrono::steady_clock::now();
  }
  return in_time;
}

TEST(TerminalBackend, KeySequencesSentInPartsAreOneKey) {
  const struct {
    std::vector<std::string> parts;
    std::vector<KeyCode> keys;
  } cases[] = {
      // Sequences of the key tables.
      {{"\033[", "A"}, {key::kUp}},
      {{"\033", "[A"}, {key::kUp}},
      {{"\033O", "P"}, {key::kF1}},
      {{"\033[[", "A"}, {key::kF1}},
      {{"\033[1", "5~"}, {key::kF5}},
      {{"\033[1;5", "A"}, {key::kCtrlUp}},
      // Sequences of no table, taken whole all the same.
      {{"\033[1;", "2A"}, {kUnknownKey}},
      {{"\033[1;5", "D"}, {kUnknownKey}},
      {{"\033[", "1;2", "A"}, {kUnknownKey}},
      {{"\033[24", "~"}, {kUnknownKey}},
      // Esc with a key that is no sequence: Alt with that key (Alt-X), not Esc.
      {{"\033", "x"}, {0x2D00}},
      // A key right behind a sequence the terminal cut short still counts.
      {{"\033[1;\033[A"}, {kUnknownKey, key::kUp}},
  };
  for (const std::string& term : installed_dialects()) {
    SCOPED_TRACE(term);
    PtyChild child(term, 80, 25, key_echo_child);
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.read_until("<<READY>>")) << child.unread();
    for (const auto& c : cases) {
      const std::string shown = testing::PrintToString(c.parts);
      SCOPED_TRACE(shown);
      for (int attempt = 1;; ++attempt) {
        const bool in_time = send_in_parts(child, c.parts);
        const auto keys = keys_until_z(child);
        ASSERT_TRUE(keys) << child.unread();
        if (!in_time && attempt < 5) continue;
        ASSERT_TRUE(in_time) << "the parts could not be sent close enough together";
        EXPECT_EQ(*keys, c.keys);
        break;
      }
    }
    child.send("q");
    EXPECT_EQ(child.wait_exit(), 0);
  }
}

TEST(TerminalBackend, GlyphsAndColoursReachTheTerminal) {
  PtyChild child("xterm-256color", 80, 25, [] {
    auto terminal = open_or_report();
    Grid grid = blank_grid();
    put(grid, 1, 1, "\xC9\xCD\xBB\x18\x82", 0x07);
    put(grid, 2, 1, "PAINTED", 0x1F);
    terminal->present(ConsoleView{grid, 0, 0, false, false});
    mark("READY");
  });
  ASSERT_TRUE(child.started());
  const auto shown = child.read_until("<<READY>>");
  ASSERT_TRUE(shown) << child.unread();
  EXPECT_NE(shown->find("╔═╗↑é"), std::string::npos);
  EXPECT_NE(shown->find("PAINTED"), std::string::npos);
  // White on blue: bright white is colour 15, PC blue is terminal blue (4).
  EXPECT_NE(shown->find("\033[97m"), std::string::npos);
  EXPECT_NE(shown->find("\033[44m"), std::string::npos);
}

TEST(TerminalBackend, InvisibleCellsNeverReachTheTerminal) {
  PtyChild child("xterm-256color", 80, 25, [] {
    auto terminal = open_or_report();
    Grid grid = blank_grid();
    put(grid, 2, 5, "SHOWN", 0x07);
    put(grid, 3, 5, "SECRET", 0x00);
    put(grid, 4, 5, "HUSHED", 0x77);
    put(grid, 5, 5, "QUIET", 0x11);
    terminal->present(ConsoleView{grid, 3, 11, true, false});
    mark("COLOUR");
    terminal->present(ConsoleView{grid, 3, 11, true, true});
    mark("MONO");
  });
  ASSERT_TRUE(child.started());
  for (const char* mode : {"<<COLOUR>>", "<<MONO>>"}) {
    SCOPED_TRACE(mode);
    const auto shown = child.read_until(mode);
    ASSERT_TRUE(shown) << child.unread();
    EXPECT_NE(shown->find("SHOWN"), std::string::npos);
    for (const char* hidden : {"SECRET", "SEC", "HUSH", "QUIET", "ET"}) {
      EXPECT_EQ(shown->find(hidden), std::string::npos) << hidden;
    }
  }
}

TEST(TerminalBackend, DrawsOnlyChangedCells) {
  PtyChild child("xterm-256color", 80, 25, [] {
    auto terminal = open_or_report();
    Grid grid = blank_grid();
    for (int row = 0; row < kScreenRows; ++row) put(grid, row, 0, "FRAME ROW", 0x1E);
    const auto present_and_count = [&](const char* name) {
      terminal->present(ConsoleView{grid, 0, 0, false, false});
      mark(std::string(name) + ":" + std::to_string(terminal->cells_drawn()));
    };
    present_and_count("FIRST");
    present_and_count("SAME");
    grid[7 * kScreenColumns + 40] = 0x1E5A;  // Z
    present_and_count("ONE");
  });
  ASSERT_TRUE(child.started());
  const auto first = child.next_mark();
  const auto same = child.next_mark();
  const auto one = child.next_mark();
  ASSERT_TRUE(first && same && one) << child.unread();
  EXPECT_EQ(first->first, "FIRST:2000");
  EXPECT_EQ(same->first, "SAME:2000");
  EXPECT_EQ(same->second, "") << "an unchanged grid writes nothing";
  EXPECT_EQ(one->first, "ONE:2001");
  EXPECT_NE(one->second.find('Z'), std::string::npos);
  EXPECT_LT(one->second.size(), 64u) << testing::PrintToString(one->second);
}

// After repaint_all the next frame clears the terminal and sends every cell
// again, what another program wrote there gone; the frame after it sends
// nothing.
TEST(TerminalBackend, RepaintAllSendsEveryCellAgain) {
  PtyChild child("xterm-256color", 80, 25, [] {
    auto terminal = open_or_report();
    Grid grid = blank_grid();
    put(grid, 3, 0, "FRAME ROW", 0x1E);
    const auto present_and_count = [&](const char* name) {
      terminal->present(ConsoleView{grid, 0, 0, false, false});
      mark(std::string(name) + ":" + std::to_string(terminal->cells_drawn()));
    };
    present_and_count("FIRST");
    // Another program's message, straight to the terminal.
    mark("SPOILT BY ANOTHER PROGRAM");
    present_and_count("SAME");
    terminal->repaint_all();
    present_and_count("AGAIN");
    present_and_count("AFTER");
  });
  ASSERT_TRUE(child.started());
  const auto first = child.next_mark();
  const auto spoilt = child.next_mark();
  const auto same = child.next_mark();
  const auto again = child.next_mark();
  const auto after = child.next_mark();
  ASSERT_TRUE(first && spoilt && same && again && after) << child.unread();
  EXPECT_EQ(same->first, "SAME:2000");
  EXPECT_EQ(again->first, "AGAIN:4000");
  EXPECT_NE(again->second.find("\033[2J"), std::string::npos)
      << testing::PrintToString(again->second);
  EXPECT_NE(again->second.find("FRAME ROW"), std::string::npos);
  EXPECT_EQ(after->first, "AFTER:4000");
  EXPECT_EQ(after->second, "");
}

// The write calls this process has made so far, from /proc/self/io; -1
// when the kernel does not count them.
long write_calls() {
  FILE* io = std::fopen("/proc/self/io", "r");
  if (io == nullptr) return -1;
  long calls = -1;
  char line[128];
  while (std::fgets(line, sizeof line, io) != nullptr) {
    if (std::sscanf(line, "syscw: %ld", &calls) == 1) break;
  }
  std::fclose(io);
  return calls;
}

// Each frame reaches the terminal in one write call, so that the terminal
// never shows half of one; a frame that changes nothing writes nothing, and
// waiting for a key writes nothing either.
TEST(TerminalBackend, EveryFrameIsOneWrite) {
  PtyChild child("xterm-256color", 80, 25, [] {
    auto terminal = open_or_report();
    if (write_calls() < 0) {
      mark("UNCOUNTED");
      return;
    }
    Grid grid = blank_grid();
    for (int row = 0; row < kScreenRows; ++row) {
      put(grid, row, 0, "\xBA FRAME ROW \xBA", 0x1E);
      put(grid, row, 30, "TEXT", 0x4F);
    }
    // What a first call does once is no frame: under the sanitizers, their
    // first check of the object's type writes to a pipe of their own. The
    // counting starts after it.
    static_cast<void>(terminal->input_waiting());
    std::string counts;
    long before = write_calls();
    const auto count = [&] {
      const long now = write_calls();
      counts += std::to_string(now - before) + ",";
      before = now;
    };
    static_cast<void>(terminal->input_waiting());
    count();
    terminal->present(ConsoleView{grid, 0, 0, false, false});
    count();
    terminal->present(ConsoleView{grid, 0, 0, false, false});
    count();
    grid[7 * kScreenColumns + 40] = 0x1E5A;  // Z
    terminal->present(ConsoleView{grid, 0, 0, false, false});
    count();
    for (int row = 0; row < kScreenRows; ++row) put(grid, row, 2, "CHANGED", 0x70);
    terminal->present(ConsoleView{grid, 3, 4, true, false});
    count();
    terminal->present(ConsoleView{grid, 3, 4, true, true});
    count();
    mark("WRITES:" + counts);
  });
  ASSERT_TRUE(child.started());
  const auto reply = child.next_mark();
  ASSERT_TRUE(reply) << child.unread();
  if (reply->first == "UNCOUNTED") GTEST_SKIP() << "/proc/self/io does not count write calls";
  // Waiting, the first frame, the same again, one cell, many cells with the
  // cursor shown, everything again in monochrome.
  EXPECT_EQ(reply->first, "WRITES:0,1,0,1,1,1,");
  // Before the first frame the screen is cleared once, by the frame itself:
  // no blank screen stands on its own before it.
  const std::string& shown = reply->second;
  const auto clear = shown.find("\033[2J");
  ASSERT_NE(clear, std::string::npos) << testing::PrintToString(shown);
  EXPECT_EQ(shown.find("\033[2J", clear + 1), shown.rfind("\033[2J"))
      << testing::PrintToString(shown);
  EXPECT_LT(clear, shown.find("FRAME ROW")) << testing::PrintToString(shown);
}

// A change of size redraws the screen in one write call too.
TEST(TerminalBackend, RedrawAfterResizeIsOneWrite) {
  PtyChild child("xterm-256color", 80, 25, [] {
    auto terminal = open_or_report();
    Grid grid = blank_grid();
    put(grid, 24, 70, "CORNER", 0x1E);
    const ConsoleView view{grid, 0, 0, false, false};
    terminal->present(view);
    const long before = write_calls();
    mark("READY");
    if (before < 0) {
      mark("UNCOUNTED");
      return;
    }
    // The change of size comes while waiting for the key that follows it;
    // the console then shows the view again.
    while (terminal->read_input().kind == InputEvent::Kind::resize) terminal->present(view);
    mark("WRITES:" + std::to_string(write_calls() - before - 1));
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.read_until("<<READY>>")) << child.unread();
  child.resize(100, 30);
  const auto redrawn = child.read_until("CORNER");
  ASSERT_TRUE(redrawn) << child.unread();
  child.send("x");
  const auto reply = child.next_mark();
  ASSERT_TRUE(reply) << child.unread();
  if (reply->first == "UNCOUNTED") GTEST_SKIP() << "/proc/self/io does not count write calls";
  EXPECT_EQ(reply->first, "WRITES:1");
  EXPECT_NE(redrawn->find("\033[2J"), std::string::npos) << testing::PrintToString(*redrawn);
}

// Between two cells that differ only in the foreground, only the foreground
// is sent; a long run of the same cell goes out as the cell and a count.
TEST(TerminalBackend, OnlyWhatChangesIsSent) {
  PtyChild child("xterm-256color", 80, 25, [] {
    auto terminal = open_or_report();
    Grid grid = blank_grid();
    terminal->present(ConsoleView{grid, 0, 0, false, false});
    mark("FIRST");
    put(grid, 5, 10, "AB", 0x1E);
    put(grid, 5, 12, "CD", 0x1F);
    terminal->present(ConsoleView{grid, 0, 0, false, false});
    mark("COLOURS");
    put(grid, 9, 0, std::string(60, '-'), 0x07);
    terminal->present(ConsoleView{grid, 0, 0, false, false});
    mark("RUN");
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.read_until("<<FIRST>>")) << child.unread();
  const auto colours = child.read_until("<<COLOURS>>");
  ASSERT_TRUE(colours) << child.unread();
  // Yellow on blue, then bright white on the same blue.
  EXPECT_NE(colours->find("\033[93m\033[44mAB\033[97mCD"), std::string::npos)
      << testing::PrintToString(*colours);
  const auto run = child.read_until("<<RUN>>");
  ASSERT_TRUE(run) << child.unread();
  // xterm's repeat: one dash and 59 more.
  EXPECT_NE(run->find("-\033[59b"), std::string::npos) << testing::PrintToString(*run);
  EXPECT_LT(run->size(), 30u) << testing::PrintToString(*run);
}

TEST(TerminalBackend, TooSmallTerminalShowsAMessageUntilEnlarged) {
  PtyChild child("xterm-256color", 100, 30, [] {
    auto terminal = open_or_report();
    Grid grid = blank_grid();
    put(grid, 0, 3, "HELLO", 0x07);
    put(grid, 24, 3, "BOTTOM", 0x07);
    const ConsoleView view{grid, 0, 0, false, false};
    terminal->present(view);
    mark("READY");
    echo_keys(*terminal, view);
  });
  ASSERT_TRUE(child.started());
  const auto first = child.read_until("<<READY>>");
  ASSERT_TRUE(first) << child.unread();
  EXPECT_NE(first->find("BOTTOM"), std::string::npos);

  child.resize(60, 20);
  ASSERT_TRUE(child.read_until("80x24")) << child.unread();
  ASSERT_TRUE(child.read_until("60x20")) << child.unread();
  ASSERT_TRUE(child.read_until("enlarge")) << child.unread();

  // Just large enough: everything but the last grid row.
  child.resize(80, 24);
  const auto repainted = child.read_until("HELLO");
  ASSERT_TRUE(repainted) << child.unread();
  child.send("b");
  const auto reply = child.next_mark();
  ASSERT_TRUE(reply) << child.unread();
  EXPECT_EQ(reply->first, "K:0062");
  EXPECT_EQ((*repainted + reply->second).find("BOTTOM"), std::string::npos);
  child.send("q");
  EXPECT_EQ(child.wait_exit(), 0);
}

// The keys that a terminal would turn into signals arrive as keys: the menu
// is left only through its own commands.
TEST(TerminalBackend, InterruptSuspendAndFlowKeysAreKeys) {
  PtyChild child("xterm-256color", 80, 25, key_echo_child);
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.read_until("<<READY>>")) << child.unread();
  const struct {
    const char* typed;
    const char* reply;
  } cases[] = {
      {"\x03", "K:0003"},  // Ctrl-C
      {"\x1c", "K:001C"},  // Ctrl-\ (backslash)
      {"\x1a", "K:001A"},  // Ctrl-Z
      {"\x13", "K:0013"},  // Ctrl-S
      {"\x11", "K:0011"},  // Ctrl-Q
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    child.send(c.typed);
    const auto reply = child.next_mark();
    ASSERT_TRUE(reply) << child.unread();
    EXPECT_EQ(reply->first, c.reply);
  }
  child.send("q");
  EXPECT_EQ(child.wait_exit(), 0);
}

TEST(TerminalBackend, FatalSignalsRestoreTheTerminalAndEndTheProgram) {
  const struct {
    const char* name;
    int signal_number;
  } cases[] = {
      {"SIGINT", SIGINT},
      {"SIGQUIT", SIGQUIT},
      {"SIGTERM", SIGTERM},
      {"SIGHUP", SIGHUP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PtyChild child("xterm-256color", 80, 25, key_echo_child);
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.read_until("<<READY>>")) << child.unread();
    // Else the test could not tell the modes being given back.
    const termios open_modes = child.modes();
    ASSERT_EQ(open_modes.c_lflag & (ECHO | ICANON), 0u) << "echo or lines left on";
    kill(child.pid(), c.signal_number);
    const int status = child.wait_exit();
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), c.signal_number);
    // The alternate screen is left, the cursor shown again and the mouse
    // no longer reported.
    EXPECT_NE(child.unread().find("\033[?1049l"), std::string::npos)
        << testing::PrintToString(child.unread());
    EXPECT_NE(child.unread().find("\033[?25h"), std::string::npos);
    EXPECT_NE(child.unread().find(kMouseOff), std::string::npos);
    // The colours the frame left set are taken back.
    EXPECT_NE(child.unread().find("\033(B\033[m"), std::string::npos);
    EXPECT_EQ(child.unread().find("<<K:"), std::string::npos);
    // Echo, whole lines and the rest of the modes are back as before.
    expect_same_modes(child.modes(), child.modes_at_start());
  }
}

// A stop sent from outside (not Ctrl-Z, which is a key): the terminal is
// given back before the program stops, and taken again and drawn whole when
// it goes on. The program runs as a job of its own in the foreground, as a
// shell starts it; a stop for a process group without one is dropped.
TEST(TerminalBackend, StopFromOutsideAndContinue) {
  PtyChild child("xterm-256color", 80, 25, [] {
    const pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      while (tcgetpgrp(STDIN_FILENO) != getpid()) usleep(1000);
      auto terminal = open_or_report();
      Grid grid = blank_grid();
      put(grid, 3, 3, "PAINTED", 0x1F);
      const ConsoleView view{grid, 0, 0, false, false};
      terminal->present(view);
      mark("READY:" + std::to_string(getpid()));
      echo_keys(*terminal, view);
      _exit(0);
    }
    setpgid(job, job);
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(STDIN_FILENO, job);
    int status = 0;
    while (waitpid(job, &status, WUNTRACED) == job && WIFSTOPPED(status)) mark("STOPPED");
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 9);
  });
  ASSERT_TRUE(child.started());
  const auto ready = child.next_mark();
  ASSERT_TRUE(ready && ready->first.rfind("READY:", 0) == 0) << child.unread();
  const pid_t job = std::stoi(ready->first.substr(6));
  const termios raw = child.modes();
  kill(job, SIGTSTP);
  const auto given_back = child.read_until("<<STOPPED>>");
  ASSERT_TRUE(given_back) << testing::PrintToString(child.unread());
  EXPECT_NE(given_back->find("\033[?1049l"), std::string::npos)
      << testing::PrintToString(*given_back);
  EXPECT_NE(given_back->find(kMouseOff), std::string::npos) << testing::PrintToString(*given_back);
  EXPECT_NE(given_back->find("\033(B\033[m"), std::string::npos)
      << testing::PrintToString(*given_back);
  expect_same_modes(child.modes(), child.modes_at_start());

  kill(job, SIGCONT);
  ASSERT_TRUE(child.read_until("\033[?1049h")) << testing::PrintToString(child.unread());
  const auto redrawn = child.read_until("PAINTED");
  ASSERT_TRUE(redrawn) << testing::PrintToString(child.unread());
  EXPECT_NE(redrawn->find("\033[2J"), std::string::npos) << testing::PrintToString(*redrawn);
  expect_same_modes(child.modes(), raw);
  child.send("x");
  const auto reply = child.next_mark();
  ASSERT_TRUE(reply) << child.unread();
  EXPECT_EQ(reply->first, "K:0078");
  child.send("q");
  EXPECT_EQ(child.wait_exit(), 0);
}

TEST(TerminalBackend, FatalSignalIgnoredByTheParentStaysIgnored) {
  PtyChild child("xterm-256color", 80, 25, [] {
    signal(SIGTERM, SIG_IGN);
    key_echo_child();
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.read_until("<<READY>>")) << child.unread();
  // An ignored signal is dropped when sent; a handled one would be taken
  // before the key below.
  kill(child.pid(), SIGTERM);
  child.send("x");
  const auto reply = child.next_mark();
  ASSERT_TRUE(reply) << child.unread();
  EXPECT_EQ(reply->first, "K:0078");
  child.send("q");
  EXPECT_EQ(child.wait_exit(), 0);
}

TEST(TerminalBackend, NormalEndRestoresTheTerminal) {
  PtyChild child("xterm-256color", 80, 25, [] {
    auto terminal = open_or_report();
    const Grid grid = blank_grid();
    terminal->present(ConsoleView{grid, 0, 0, true, false});
    mark("READY");
    terminal->restore();
    mark("RESTORED");
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.read_until("<<READY>>")) << child.unread();
  const auto ending = child.read_until("<<RESTORED>>");
  ASSERT_TRUE(ending) << child.unread();
  EXPECT_NE(ending->find("\033[?1049l"), std::string::npos) << testing::PrintToString(*ending);
  EXPECT_NE(ending->find(kMouseOff), std::string::npos) << testing::PrintToString(*ending);
  EXPECT_EQ(child.wait_exit(), 0);
}

TEST(TerminalBackend, UnknownTerminalTypeIsRefusedWithAMessage) {
  PtyChild child("no-such-terminal-type", 80, 25, [] {
    std::string error;
    auto terminal = open_from_environment(error);
    mark((terminal ? "OPENED:" : "REFUSED:") + error);
  });
  ASSERT_TRUE(child.started());
  const auto reply = child.next_mark();
  ASSERT_TRUE(reply) << child.unread();
  EXPECT_EQ(reply->first.rfind("REFUSED:", 0), 0u) << reply->first;
  EXPECT_NE(reply->first.find("no-such-terminal-type"), std::string::npos) << reply->first;
  EXPECT_EQ(child.wait_exit(), 0);
}

TEST(TerminalBackend, NoTerminalIsRefusedWithAMessage) {
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(report[0]);
    const int null_fd = ::open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    std::string error;
    auto terminal = open_from_environment(error);
    const std::string text = (terminal ? "OPENED:" : "REFUSED:") + error;
    _exit(write(report[1], text.data(), text.size()) < 0 ? 4 : 0);
  }
  close(report[1]);
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = read(report[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
  close(report[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(text.rfind("REFUSED:", 0), 0u) << text;
  EXPECT_NE(text.find("terminal"), std::string::npos) << text;
}

// An ISO-8859-1 locale made for the tests, for LOCPATH; glibc has none
// built in, and few systems have one installed.
class LatinOneLocale {
 public:
  static constexpr const char* kName = "en_US.ISO-8859-1";
  static const LatinOneLocale& get() {
    static const LatinOneLocale locale;
    return locale;
  }
  ~LatinOneLocale() {
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }
  bool available() const { return available_; }
  // Sets the locale in a child.
  void use() const {
    setenv("LOCPATH", root_.c_str(), 1);
    setenv("LC_ALL", kName, 1);
  }

 private:
  LatinOneLocale() {
    char pattern[] = "/tmp/velmarix-locale-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    root_ = pattern;
    const std::string command =
        "localedef -i en_US -f ISO-8859-1 '" + root_ + "/" + kName + "' >/dev/null 2>&1";
    // localedef may end with a warning status and still have made the locale.
    const int status = std::system(command.c_str());
    static_cast<void>(status);
    available_ = access((root_ + "/" + kName + "/LC_CTYPE").c_str(), R_OK) == 0;
  }
  std::string root_;
  bool available_ = false;
};

// Frame, arrows and an accented letter, each on a row of its own.
Grid glyph_grid() {
  Grid grid = blank_grid();
  put(grid, 1, 1, "\xC9\xCD\xCB\xBB", 0x07);
  put(grid, 2, 1, "\xC8\xCD\xCA\xBC", 0x07);
  put(grid, 3, 1, "\x18\x19\x1A\x1B", 0x07);
  put(grid, 4, 1, "A\x82Z", 0x07);
  return grid;
}

// Whether text is drawn in the alternate character set: it follows the
// switch on with no switch back in between.
bool in_alternate_set(const std::string& output, const std::string& text, const std::string& on,
                      const std::string& off) {
  const auto at = output.find(text);
  if (at == std::string::npos) return false;
  const auto switched_on = output.rfind(on, at);
  if (switched_on == std::string::npos) return false;
  const auto switched_off = output.find(off, switched_on);
  return switched_off == std::string::npos || switched_off > at;
}

TEST(TerminalBackend, GlyphsInEachLocaleAndInPlainAscii) {
  const LatinOneLocale& latin1 = LatinOneLocale::get();
  const struct {
    const char* name;
    const char* term;
    const char* locale;  // null: the Latin-1 locale
    const char* ascii;   // VELMARIX_ASCII; null: unset
    const char* top;
    const char* bottom;
    const char* arrows;
    const char* accented;
    bool line_drawing_set;  // the frame in the terminal's own line-drawing set
  } cases[] = {
      {"C, xterm", "xterm-256color", "C", nullptr, "lqwk", "mqvj", "^v><", "A?Z", true},
      {"C, vt100", "vt100", "C", nullptr, "lqwk", "mqvj", "^v><", "A?Z", true},
      {"Latin-1", "xterm-256color", nullptr, nullptr, "lqwk", "mqvj", "^v><", "A\xE9Z", true},
      {"plain ASCII in UTF-8", "xterm-256color", "C.UTF-8", "1", "+-++", "+-++", "^v><", "A?Z",
       false},
      {"plain ASCII in C", "vt100", "C", "1", "+-++", "+-++", "^v><", "A?Z", false},
      {"plain ASCII in Latin-1", "xterm-256color", nullptr, "1", "+-++", "+-++", "^v><", "A?Z",
       false},
      {"UTF-8", "xterm-256color", "C.UTF-8", "0", "╔═╦╗", "╚═╩╝", "↑↓→←", "AéZ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.locale == nullptr && !latin1.available()) {
      std::printf("skipped %s: localedef cannot make an ISO-8859-1 locale here\n", c.name);
      continue;
    }
    PtyChild child(c.term, 80, 25, [&] {
      if (c.locale == nullptr) {
        latin1.use();
      } else {
        setenv("LC_ALL", c.locale, 1);
      }
      if (c.ascii != nullptr) setenv(kAsciiVariable, c.ascii, 1);
      auto terminal = open_or_report();
      terminal->present(ConsoleView{glyph_grid(), 0, 0, false, true});
      mark("READY");
    });
    ASSERT_TRUE(child.started());
    const auto shown = child.read_until("<<READY>>");
    ASSERT_TRUE(shown) << child.unread();
    const std::string printed = testing::PrintToString(*shown);
    for (const char* text : {c.top, c.bottom, c.arrows, c.accented}) {
      EXPECT_NE(shown->find(text), std::string::npos) << text << " not in " << printed;
    }
    const bool vt100 = std::string(c.term) == "vt100";
    const std::string on = vt100 ? "\016" : "\033(0";
    const std::string off = vt100 ? "\017" : "\033(B";
    if (c.line_drawing_set) {
      EXPECT_TRUE(in_alternate_set(*shown, c.top, on, off)) << printed;
      EXPECT_TRUE(in_alternate_set(*shown, c.bottom, on, off)) << printed;
      EXPECT_FALSE(in_alternate_set(*shown, c.arrows, on, off)) << printed;
    } else {
      EXPECT_EQ(shown->find(on), std::string::npos) << printed;
    }
    const bool plain_ascii = c.ascii != nullptr && std::string(c.ascii) == "1";
    if (plain_ascii || c.locale == nullptr || std::string(c.locale) != "C.UTF-8") {
      // No UTF-8 at all: the locale could not show it.
      EXPECT_EQ(shown->find('\xE2'), std::string::npos) << printed;
      EXPECT_EQ(shown->find('\xC3'), std::string::npos) << printed;
    }
    if (plain_ascii) {
      EXPECT_TRUE(std::all_of(shown->begin(), shown->end(), [](char byte) {
        return static_cast<unsigned char>(byte) < 0x80;
      })) << printed;
    }
  }
}

// Characters typed in a Latin-1 locale arrive as one byte each and are
// decoded in that locale.
TEST(TerminalBackend, KeysTypedInALatinOneLocale) {
  const LatinOneLocale& latin1 = LatinOneLocale::get();
  if (!latin1.available()) GTEST_SKIP() << "localedef cannot make an ISO-8859-1 locale here";
  PtyChild child("xterm-256color", 80, 25, [&] {
    latin1.use();
    key_echo_child();
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.read_until("<<READY>>")) << child.unread();
  const struct {
    const char* bytes;
    std::vector<KeyCode> keys;
  } cases[] = {
      {"\xE9", {0x82}},       {"\xC7", {0x80}}, {"\xFC", {0x81}},
      {"\xD1", {0xA5}},       {"\xB0", {0xF8}}, {"\xA0", {0xFF}},
      {"a", {'a'}},           {"\xA4", {}},  // the currency sign has no code page 437 code
      {"\033[A", {key::kUp}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    child.send(c.bytes);
    const auto keys = keys_until_z(child);
    ASSERT_TRUE(keys) << child.unread();
    EXPECT_EQ(*keys, c.keys);
  }
  child.send("q");
  EXPECT_EQ(child.wait_exit(), 0);
}

// The marks the child sends for the mouse events and keys that follow what
// was sent: as many as expected, then nothing more before a z.
void expect_marks(PtyChild& child, const std::vector<std::string>& expected) {
  for (const std::string& want : expected) {
    const auto reply = child.next_mark();
    ASSERT_TRUE(reply) << "no " << want << ": " << testing::PrintToString(child.unread());
    EXPECT_EQ(reply->first, want);
  }
  child.send("z");
  for (;;) {
    const auto reply = child.next_mark();
    ASSERT_TRUE(reply) << testing::PrintToString(child.unread());
    if (reply->first == "K:007A") return;
    ADD_FAILURE() << "more than expected: " << reply->first;
  }
}

// xterm's SGR mouse reports: a press ends in M, a release in m; X and Y
// count from 1.
std::string press(int button, int x, int y) {
  return "\033[<" + std::to_string(button) + ";" + std::to_string(x) + ";" + std::to_string(y) +
         "M";
}
std::string release(int button, int x, int y) {
  return "\033[<" + std::to_string(button) + ";" + std::to_string(x) + ";" + std::to_string(y) +
         "m";
}
std::string click(int x, int y) {
  return press(0, x, y) + release(0, x, y);
}

TEST(TerminalBackend, MouseReportsBecomeMouseEvents) {
  PtyChild child("xterm-256color", 80, 25, key_echo_child);
  ASSERT_TRUE(child.started());
  const auto opening = child.read_until("<<READY>>");
  ASSERT_TRUE(opening) << child.unread();
  EXPECT_NE(opening->find(kMouseOn), std::string::npos) << testing::PrintToString(*opening);
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> marks;
  } cases[] = {
      {"click", click(5, 3), {"M:click:2:4"}},
      // Each click counts at once; the second, close behind on the same
      // cell, is a double click as well.
      {"double click", click(44, 18) + click(44, 18), {"M:click:17:43", "M:double:17:43"}},
      {"wheel up", press(64, 10, 5), {"M:wheel-up:4:9"}},
      {"wheel down", press(65, 80, 25), {"M:wheel-down:24:79"}},
      {"corner", click(1, 1), {"M:click:0:0"}},
      // A press whose release comes too late to make a click is the click.
      {"press", press(0, 7, 7), {"M:click:6:6"}},
      {"late release", release(0, 7, 7), {}},
      {"right button", press(2, 5, 3) + release(2, 5, 3), {}},
      {"middle button", press(1, 5, 3) + release(1, 5, 3), {}},
      {"key right behind", click(5, 3) + "x", {"M:click:2:4", "K:0078"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    child.send(c.bytes);
    expect_marks(child, c.marks);
  }
  child.send("q");
  EXPECT_EQ(child.wait_exit(), 0);
}

// Clicks of the buttons the menu has no use for are dropped without the
// backend waiting on for more input: the clock goes on ticking.
TEST(TerminalBackend, UnusedMouseButtonsNeverHoldUpTheTick) {
  PtyChild child("xterm-256color", 80, 25, [] {
    auto terminal = open_or_report();
    terminal->present(ConsoleView{blank_grid(), 0, 0, false, false});
    mark("READY");
    for (;;) {
      terminal->wait_input_or_tick();
      if (!terminal->input_waiting()) {
        mark("TICK");
      } else if (terminal->read_input().key == 'q') {
        return;
      }
    }
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.read_until("<<READY>>")) << child.unread();
  for (int button : {1, 2}) {
    SCOPED_TRACE(button);
    ASSERT_TRUE(child.read_until("<<TICK>>")) << child.unread();
    child.send(press(button, 5, 3) + release(button, 5, 3));
    // The tick of the second that follows; a wait of at most a second more.
    ASSERT_TRUE(child.read_until("<<TICK>>")) << "the tick stopped";
    ASSERT_TRUE(child.read_until("<<TICK>>")) << "the tick stopped";
  }
  child.send("q");
  EXPECT_EQ(child.wait_exit(), 0);
}

TEST(TerminalBackend, MouseLeftToTheTerminalWhenTurnedOff) {
  PtyChild child("xterm-256color", 80, 25, [] {
    setenv(kMouseVariable, "0", 1);
    key_echo_child();
  });
  ASSERT_TRUE(child.started());
  const auto opening = child.read_until("<<READY>>");
  ASSERT_TRUE(opening) << child.unread();
  EXPECT_EQ(opening->find("1000h"), std::string::npos) << testing::PrintToString(*opening);
  child.send("q");
  const auto ending = child.read_until("<<DONE>>");
  ASSERT_TRUE(ending) << child.unread();
  EXPECT_EQ(ending->find("1000l"), std::string::npos) << testing::PrintToString(*ending);
  EXPECT_EQ(child.wait_exit(), 0);
}

// The 80x25 screen in the middle of a larger terminal: drawn there, the
// cursor placed there, clicks taken from there; centred again at once
// when the size changes.
TEST(TerminalBackend, ScreenCentredInALargerTerminal) {
  PtyChild child("xterm-256color", 132, 43, [] {
    auto terminal = open_or_report();
    Grid grid = blank_grid();
    put(grid, 0, 0, "\xC9", 0x07);
    put(grid, 24, 79, "\xBC", 0x07);
    const ConsoleView view{grid, 5, 10, true, true};
    terminal->present(view);
    mark("READY");
    echo_keys(*terminal, view);
  });
  ASSERT_TRUE(child.started());
  const auto shown = child.read_until("<<READY>>");
  ASSERT_TRUE(shown) << child.unread();
  // Margins of (132 - 80) / 2 = 26 columns and (43 - 25) / 2 = 9 rows.
  EXPECT_NE(shown->find("\033[10;27H╔"), std::string::npos) << testing::PrintToString(*shown);
  EXPECT_NE(shown->find("\033[34;106H╝"), std::string::npos) << testing::PrintToString(*shown);
  EXPECT_NE(shown->find("\033[15;37H"), std::string::npos) << "cursor not at 6,11 of the screen";

  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> marks;
  } cases[] = {
      {"top left", click(27, 10), {"M:click:0:0"}},
      {"bottom right", click(106, 34), {"M:click:24:79"}},
      {"wheel", press(64, 60, 20), {"M:wheel-up:10:33"}},
      {"left margin", click(26, 10), {}},
      {"top margin", click(27, 9), {}},
      {"right margin", click(107, 34), {}},
      {"bottom margin", click(106, 35), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    child.send(c.bytes);
    expect_marks(child, c.marks);
  }

  // 100x30: margins of 10 columns and 2 rows; the old corners are cleared away.
  child.resize(100, 30);
  const auto redrawn = child.read_until("╝");
  ASSERT_TRUE(redrawn) << child.unread();
  EXPECT_NE(redrawn->find("\033[2J"), std::string::npos) << testing::PrintToString(*redrawn);
  EXPECT_NE(redrawn->find("\033[3;11H╔"), std::string::npos) << testing::PrintToString(*redrawn);
  EXPECT_NE(redrawn->find("\033[27;90H"), std::string::npos) << testing::PrintToString(*redrawn);
  child.send(click(11, 3));
  expect_marks(child, {"M:click:0:0"});
  child.send("q");
  EXPECT_EQ(child.wait_exit(), 0);
}

// What is typed or clicked while the terminal is too small is dropped, clicks
// as well as keys: none is taken later with the next click.
TEST(TerminalBackend, ClicksWhileTooSmallAreDropped) {
  PtyChild child("xterm-256color", 80, 25, key_echo_child);
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.read_until("<<READY>>")) << child.unread();
  child.resize(60, 20);
  ASSERT_TRUE(child.read_until("enlarge")) << child.unread();
  child.send(click(5, 3) + "x" + click(7, 7));
  child.resize(80, 25);
  ASSERT_TRUE(child.read_until("\033[2J")) << child.unread();
  // A key right behind the click: nothing typed or clicked while the
  // message stood is handed out with it.
  child.send(click(1, 1) + "y");
  expect_marks(child, {"M:click:0:0", "K:0079"});
  child.send("q");
  EXPECT_EQ(child.wait_exit(), 0);
}

}  // namespace
}  // namespace vx
