// The terminal backend: joins the capabilities, the frame writer, the key
// decoder and the session, reads what the terminal sends and keeps the time.

#include "screen/terminal_backend.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <deque>
#include <optional>

#include "protocol/terminal_modes.h"
#include "screen/terminal_caps.h"
#include "screen/terminal_frame.h"
#include "screen/terminal_input.h"
#include "screen/terminal_session.h"
#include "store/write_all.h"
#include "types/codepage.h"
#include "types/keys.h"

namespace vx {
namespace terminal {
namespace {

constexpr TerminalSize kNeeded{24, 80};
// How long after the turn of a second the tick wakes, so that time() has
// surely moved on.
constexpr int kTickMarginMs = 10;

Millis steady_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<Millis>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int ms_until_next_second() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int>((1000000000L - now.tv_nsec) / 1000000L) + kTickMarginMs;
}

bool variable_on(const char* value) {
  return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

// The characters of the locale's single bytes, for a locale other than UTF-8.
Charset locale_charset(bool utf8) {
  Charset charset;
  charset.utf8 = utf8;
  if (!utf8) {
    for (int byte = 0x80; byte < 0x100; ++byte) {
      const wint_t character = std::btowc(byte);
      charset.single_byte[byte] = character == WEOF ? 0 : static_cast<char32_t>(character);
    }
  }
  return charset;
}

class Terminal;
// The open terminal, for the exit hook; there is at most one.
Terminal* g_active = nullptr;

class Terminal final : public TerminalBackend {
 public:
  Terminal(Capabilities caps, GlyphSet glyph_set, bool utf8)
      : caps_(std::move(caps)),
        glyph_set_(glyph_set),
        glyphs_(make_glyphs(glyph_set, caps_.line_drawing_pairs)),
        decoder_(caps_.keys, locale_charset(utf8)),
        session_(STDIN_FILENO, STDOUT_FILENO) {}
  ~Terminal() override { restore(); }

  bool start(bool mouse) {
    size_ = current_size();
    shown_.size = size_;
    session_.set_leaving_bytes(leaving_at_any_time());
    return session_.start(caps_.modes, mouse, caps_.line_drawing_setup);
  }

  void present(const ConsoleView& view) override;
  bool input_waiting() override;
  InputEvent read_input() override;
  void wait_input_or_tick() override;
  std::int64_t now() override { return static_cast<std::int64_t>(std::time(nullptr)); }
  std::int64_t now_ms() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  }
  std::int64_t monotonic_ms() override { return steady_ms(); }
  void bell() override { bell_ = true; }
  void repaint_all() override { shown_ = forgotten(shown_); }
  void set_code_page(CodePage page) override {
    glyphs_ = make_glyphs(glyph_set_, caps_.line_drawing_pairs, page);
    decoder_.set_code_page(page);
    // The same bytes stand for other glyphs now.
    shown_ = forgotten(shown_);
  }
  void restore() override;
  std::uint64_t cells_drawn() const override { return cells_drawn_; }

 private:
  TerminalSize current_size() const;
  // What gives the terminal back whatever the frames have left it in: for a
  // signal or a stop, which may come at any point.
  std::string leaving_at_any_time() const {
    Shown unknown;
    unknown.size = size_;
    return leaving_frame(caps_.frame, forgotten(unknown));
  }
  bool too_small() const { return size_.rows < kNeeded.rows || size_.columns < kNeeded.columns; }
  // Waits at most timeout_ms (-1: no limit) for what the terminal sends and
  // turns it into events.
  void pump(int timeout_ms);
  void take_news(const SessionNews& news);
  void take_events();
  void wait_for_room();
  void send(const std::string& bytes) {
    if (!bytes.empty()) write_all(STDOUT_FILENO, bytes);
  }
  [[noreturn]] void terminal_gone();

  Capabilities caps_;
  GlyphSet glyph_set_;
  Glyphs glyphs_;
  KeyDecoder decoder_;
  Session session_;
  TerminalSize size_{};
  Shown shown_{};
  bool bell_ = false;
  std::deque<InputEvent> ready_;
  std::uint64_t cells_drawn_ = 0;
};

TerminalSize Terminal::current_size() const {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    return TerminalSize{size.ws_row, size.ws_col};
  }
  if (caps_.size.rows > 0 && caps_.size.columns > 0) return caps_.size;
  return kNeeded;
}

void Terminal::present(const ConsoleView& view) {
  if (!session_.active()) return;
  if (too_small()) wait_for_room();
  const Frame frame = make_frame(caps_.frame, glyphs_, shown_, view, size_, bell_);
  bell_ = false;
  send(frame.bytes);
  shown_ = frame.shown;
  cells_drawn_ += static_cast<std::uint64_t>(frame.cells);
}

void Terminal::restore() {
  if (!session_.active()) return;
  g_active = nullptr;
  session_.end(leaving_frame(caps_.frame, shown_));
}

void Terminal::take_news(const SessionNews& news) {
  if (!news.resized && !news.continued) return;
  size_ = current_size();
  // The bottom line the cursor is left on may have moved.
  session_.set_leaving_bytes(leaving_at_any_time());
  // Drawn whole at the next frame.
  shown_.valid = false;
  shown_.at_row = shown_.at_column = -1;
  shown_.cursor_shown = -1;
  shown_.pen.foreground = shown_.pen.background = kUnknownColour;
  ready_.push_back(InputEvent::of_resize());
}

void Terminal::take_events() {
  const Millis now = steady_ms();
  while (std::optional<InputEvent> event = decoder_.next(now)) {
    if (event->kind == InputEvent::Kind::mouse) {
      // On the screen, wherever it sits; off it, the event is dropped.
      MouseEvent& mouse = event->mouse;
      mouse.row -= shown_.row_offset;
      mouse.column -= shown_.column_offset;
      if (mouse.row < 0 || mouse.row >= kScreenRows || mouse.column < 0 ||
          mouse.column >= kScreenColumns) {
        continue;
      }
    }
    ready_.push_back(std::move(*event));
  }
}

void Terminal::pump(int timeout_ms) {
  // The wait ends at once when input is waiting.
  const SessionNews news = session_.wait(timeout_ms);
  take_news(news);
  if (news.readable) {
    // A terminal that has hung up reads as the end of input or an error.
    char bytes[4096];
    const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
    if (count > 0) {
      decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(count)), steady_ms());
    }
    if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) terminal_gone();
  }
  take_events();
}

// The time to wait for the rest of a key sequence: -1 when none is begun,
// else at most `limit` (-1: no limit).
int decoder_wait(const KeyDecoder& decoder, int limit) {
  const std::optional<Millis> deadline = decoder.deadline();
  if (!deadline) return limit;
  const int left = static_cast<int>(std::max<Millis>(0, *deadline - steady_ms()));
  return limit < 0 ? left : std::min(left, limit);
}

bool Terminal::input_waiting() {
  if (!session_.active()) return false;
  if (ready_.empty()) pump(0);
  return !ready_.empty();
}

InputEvent Terminal::read_input() {
  if (!session_.active()) return InputEvent::of_key(key::kEsc);
  while (ready_.empty()) pump(decoder_wait(decoder_, -1));
  InputEvent event = std::move(ready_.front());
  ready_.pop_front();
  return event;
}

void Terminal::wait_input_or_tick() {
  const Millis tick = steady_ms() + ms_until_next_second();
  if (!session_.active()) {
    const int ms = static_cast<int>(tick - steady_ms());
    const timespec pause{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
    return;
  }
  while (ready_.empty()) {
    const Millis now = steady_ms();
    if (now >= tick) return;
    pump(decoder_wait(decoder_, static_cast<int>(tick - now)));
  }
}

// Shows a message in place of the screen until the terminal is large
// enough; what is typed or clicked meanwhile is dropped.
void Terminal::wait_for_room() {
  while (too_small()) {
    const Frame frame = too_small_frame(caps_.frame, shown_, size_, kNeeded);
    send(frame.bytes);
    shown_ = frame.shown;
    SessionNews news;
    while (!news.resized && !news.continued) {
      news = session_.wait(-1);
      if (news.readable) {
        char dropped[4096];
        if (read(STDIN_FILENO, dropped, sizeof dropped) <= 0 && errno != EINTR) terminal_gone();
      }
    }
    take_news(news);
  }
  decoder_.clear();
  ready_.clear();
}

// The terminal has hung up: nothing can be shown or typed any more. End the
// way the hang-up signal would have ended the program.
void Terminal::terminal_gone() {
  restore();
  signal(SIGHUP, SIG_DFL);
  raise(SIGHUP);
  _exit(128 + SIGHUP);
}

extern "C" void restore_at_exit() {
  if (g_active != nullptr) g_active->restore();
}

}  // namespace
}  // namespace terminal

TerminalOptions TerminalOptions::from(const char* term, const char* ascii, const char* mouse) {
  TerminalOptions options;
  options.term = term != nullptr ? term : "";
  options.ascii = terminal::variable_on(ascii);
  options.mouse = mouse == nullptr || std::strcmp(mouse, "0") != 0;
  return options;
}

std::unique_ptr<TerminalBackend> TerminalBackend::open(const TerminalOptions& options,
                                                       std::string& error) {
  using namespace terminal;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal";
    return nullptr;
  }
  if (g_active != nullptr) {
    error = "the terminal is already in use";
    return nullptr;
  }
  std::optional<Capabilities> caps = load_capabilities(options.term, STDOUT_FILENO, error);
  if (!caps) return nullptr;
  const bool utf8 = locale_is_utf8();
  const GlyphSet glyph_set = options.ascii ? GlyphSet::ascii
                             : utf8        ? GlyphSet::unicode
                                           : GlyphSet::locale;
  auto terminal = std::make_unique<Terminal>(std::move(*caps), glyph_set, utf8);
  if (!terminal->start(options.mouse)) {
    error = "cannot set the terminal's modes";
    return nullptr;
  }
  g_active = terminal.get();
  static bool exit_hook = false;
  if (!exit_hook) {
    std::atexit(restore_at_exit);
    exit_hook = true;
  }
  return terminal;
}

}  // namespace vx
