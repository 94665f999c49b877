// The Windows console backend: shows the grid at the top left of the
// console's window, whose contents, cursor, size and input mode it gives
// back when the menu ends, and reads key records raw.

#include "screen/win32_console.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "screen/win32_mapping.h"
#include "types/keys.h"

namespace vx {
namespace {

// How long after the turn of a second the tick wakes, so that time() has
// surely moved on.
constexpr ULONGLONG kTickMarginMs = 10;
// Ctrl-C and Ctrl-Break, taken as keys.
constexpr KeyCode kCtrlC = 3;
// What ReadConsoleInputW is given room for at a time.
constexpr DWORD kRecordsAtOnce = 64;

ULONGLONG ms_until_next_second() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const ULONGLONG ticks = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  // FILETIME counts 100 ns steps, from a whole second.
  return 1000 - (ticks / 10000) % 1000 + kTickMarginMs;
}

int width_of(const SMALL_RECT& window) {
  return window.Right - window.Left + 1;
}
int height_of(const SMALL_RECT& window) {
  return window.Bottom - window.Top + 1;
}

// The most cells one call reads or writes: older consoles refuse a call
// whose cells take more than 64 KiB.
constexpr int kCellsAtOnce = 12000;

// Reads (or writes) the cells of an area of a screen buffer, row by row
// from cells, in as few calls as the console takes.
bool copy_area(HANDLE screen, const SMALL_RECT& area, CHAR_INFO* cells, bool write) {
  const int width = width_of(area);
  const int band = std::max(1, kCellsAtOnce / width);
  for (int top = area.Top; top <= area.Bottom; top += band) {
    SMALL_RECT part{area.Left, static_cast<SHORT>(top), area.Right,
                    static_cast<SHORT>(std::min<int>(area.Bottom, top + band - 1))};
    const COORD size{static_cast<SHORT>(width), static_cast<SHORT>(part.Bottom - part.Top + 1)};
    CHAR_INFO* first = cells + static_cast<std::size_t>(top - area.Top) * width;
    const BOOL done = write ? WriteConsoleOutputW(screen, first, size, COORD{0, 0}, &part)
                            : ReadConsoleOutputW(screen, first, size, COORD{0, 0}, &part);
    if (!done) return false;
  }
  return true;
}

// A critical section held for a scope. Recursive, as critical sections are:
// a crash inside a frame restores the console on the same thread.
class Held {
 public:
  explicit Held(CRITICAL_SECTION& section) : section_(section) { EnterCriticalSection(&section_); }
  ~Held() { LeaveCriticalSection(&section_); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

 private:
  CRITICAL_SECTION& section_;
};

class Console;
// The open console, for the control handler and the exit hook; there is at
// most one.
std::atomic<Console*> g_active{nullptr};

class Console final : public Win32Console {
 public:
  Console(HANDLE input, HANDLE output) : input_(input), output_(output) {
    InitializeCriticalSection(&drawing_);
  }
  ~Console() override {
    restore();
    if (breaks_ != nullptr) CloseHandle(breaks_);
    DeleteCriticalSection(&drawing_);
  }

  bool start(std::string& error);
  void present(const ConsoleView& view) override;
  bool input_waiting() override;
  InputEvent read_input() override;
  void wait_input_or_tick() override;
  std::int64_t now() override { return static_cast<std::int64_t>(std::time(nullptr)); }
  std::int64_t now_ms() override {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const ULONGLONG ticks = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    // From 100 ns steps since 1601 to milliseconds since 1970, time()'s start.
    constexpr std::int64_t kEpochDifferenceMs = 11644473600000;
    return static_cast<std::int64_t>(ticks / 10000) - kEpochDifferenceMs;
  }
  std::int64_t monotonic_ms() override { return static_cast<std::int64_t>(GetTickCount64()); }
  void bell() override { bell_ = true; }
  void repaint_all() override {
    shown_.reset();
    cursor_row_ = cursor_column_ = cursor_visible_ = -1;
  }
  void set_code_page(CodePage page) override;
  void restore() override;

  // From the control handler's thread: Ctrl-C or Ctrl-Break was pressed.
  void take_break() {
    pending_breaks_.fetch_add(1);
    SetEvent(breaks_);
  }

 private:
  bool make_room(std::string& error);
  // Reads the records waiting, if any, without waiting, and turns their
  // keys into events; the console gone ends the program.
  void pump();
  bool event_ready() const { return !ready_.empty() || pending_breaks_.load() > 0; }
  InputEvent take_event();
  // Waits at most timeout_ms (INFINITE: no limit) for input or a break.
  void wait(DWORD timeout_ms);
  [[noreturn]] void console_gone();

  HANDLE input_;
  HANDLE output_;
  HANDLE breaks_ = nullptr;
  // Held while a frame is drawn and while the console is given back: the
  // control handler runs on a thread of its own, and a console restored in
  // the middle of a frame would get the rest of the frame over the user's
  // screen.
  CRITICAL_SECTION drawing_{};
  // The console as it was: input mode, buffer size, window and cursor.
  DWORD input_mode_ = 0;
  DWORD output_mode_ = 0;
  // Whether the console rings a written BEL rather than showing its glyph.
  bool bell_rings_ = false;
  CONSOLE_SCREEN_BUFFER_INFO own_{};
  CONSOLE_CURSOR_INFO own_cursor_{25, TRUE};
  // The part of the buffer the menu uses, the window it shows (the screen
  // at its top left), and what it held before.
  SMALL_RECT area_{};
  std::vector<CHAR_INFO> area_before_;
  std::atomic<bool> active_{false};
  std::atomic<int> pending_breaks_{0};
  std::deque<InputEvent> ready_;
  bool bell_ = false;
  // What the screen shows; nothing before the first frame.
  std::optional<win32::ConsoleGrid> shown_;
  int cursor_row_ = -1;
  int cursor_column_ = -1;
  int cursor_visible_ = -1;
  // The grid's code page, and the console's own output code page, which
  // the run sets to it and restore gives back; 0 until it is set.
  CodePage code_page_ = CodePage::cp437;
  UINT own_output_cp_ = 0;
};

bool Console::start(std::string& error) {
  if (!GetConsoleMode(input_, &input_mode_) || !GetConsoleMode(output_, &output_mode_) ||
      !GetConsoleScreenBufferInfo(output_, &own_)) {
    error = "standard input and output must be a console";
    return false;
  }
  GetConsoleCursorInfo(output_, &own_cursor_);
  breaks_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (breaks_ == nullptr) {
    error = "cannot make an event for the console's control keys";
    return false;
  }
  if (!make_room(error)) return false;
  // What the window showed comes back when the menu ends; the menu's part
  // of it starts blank.
  area_before_.resize(static_cast<std::size_t>(width_of(area_)) * height_of(area_));
  if (!copy_area(output_, area_, area_before_.data(), false)) area_before_.clear();
  std::vector<CHAR_INFO> blank(area_before_.empty()
                                   ? static_cast<std::size_t>(width_of(area_)) * height_of(area_)
                                   : area_before_.size());
  for (CHAR_INFO& cell : blank) {
    cell.Char.UnicodeChar = L' ';
    cell.Attributes = win32::console_cell(kBlankCell, false).attributes;
  }
  copy_area(output_, area_, blank.data(), true);
  // Keys as they are pressed: no line editing, no echo, and Ctrl-C a key
  // rather than a signal. No mouse, no window events: nothing acts on them.
  const DWORD raw =
      input_mode_ &
      ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                          ENABLE_MOUSE_INPUT | ENABLE_WINDOW_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
  active_ = true;
  if (!SetConsoleMode(input_, raw)) {
    restore();
    error = "cannot set the console's input mode";
    return false;
  }
  bell_rings_ = (output_mode_ & ENABLE_PROCESSED_OUTPUT) != 0 ||
                SetConsoleMode(output_, output_mode_ | ENABLE_PROCESSED_OUTPUT);
  return true;
}

// Makes the console's window at least 80x25, growing the window and the
// buffer where it is smaller, and takes the window as the menu's area.
bool Console::make_room(std::string& error) {
  const SMALL_RECT& window = own_.srWindow;
  if (width_of(window) >= kScreenColumns && height_of(window) >= kScreenRows) {
    area_ = window;
    return true;
  }
  const SMALL_RECT wanted{
      window.Left, window.Top,
      static_cast<SHORT>(window.Left + std::max(kScreenColumns, width_of(window)) - 1),
      static_cast<SHORT>(window.Top + std::max(kScreenRows, height_of(window)) - 1)};
  const COORD size{std::max<SHORT>(own_.dwSize.X, wanted.Right + 1),
                   std::max<SHORT>(own_.dwSize.Y, wanted.Bottom + 1)};
  const COORD largest = GetLargestConsoleWindowSize(output_);
  const bool can_grow = largest.X >= kScreenColumns && largest.Y >= kScreenRows;
  if (can_grow && SetConsoleScreenBufferSize(output_, size)) {
    if (SetConsoleWindowInfo(output_, TRUE, &wanted)) {
      area_ = wanted;
      return true;
    }
    SetConsoleScreenBufferSize(output_, own_.dwSize);
  }
  // The caller puts the program's name in front.
  error = "a console window of at least " + std::to_string(kScreenColumns) + "x" +
          std::to_string(kScreenRows) + " is needed; this one is " +
          std::to_string(width_of(window)) + "x" + std::to_string(height_of(window)) +
          " and cannot grow";
  return false;
}

void Console::present(const ConsoleView& view) {
  const Held held(drawing_);
  if (!active_) return;
  if (bell_ && bell_rings_) {
    // The console's own bell, as a terminal's: a BEL written with the
    // console's processing of output, which moves no cursor.
    DWORD written = 0;
    WriteConsoleW(output_, L"\a", 1, &written, nullptr);
  }
  bell_ = false;
  const win32::ConsoleGrid grid = win32::console_grid(view.cells, view.mono, code_page_);
  if (!shown_ || *shown_ != grid) {
    CHAR_INFO cells[kScreenRows * kScreenColumns];
    for (std::size_t i = 0; i < grid.size(); ++i) {
      cells[i].Char.UnicodeChar = static_cast<WCHAR>(grid[i].character);
      cells[i].Attributes = grid[i].attributes;
    }
    SMALL_RECT region{area_.Left, area_.Top, static_cast<SHORT>(area_.Left + kScreenColumns - 1),
                      static_cast<SHORT>(area_.Top + kScreenRows - 1)};
    WriteConsoleOutputW(output_, cells, COORD{kScreenColumns, kScreenRows}, COORD{0, 0}, &region);
    shown_ = grid;
  }
  const bool visible = view.cursor_visible && view.cursor_row >= 0 &&
                       view.cursor_row < kScreenRows && view.cursor_column >= 0 &&
                       view.cursor_column < kScreenColumns;
  if (visible && (view.cursor_row != cursor_row_ || view.cursor_column != cursor_column_)) {
    SetConsoleCursorPosition(output_, COORD{static_cast<SHORT>(area_.Left + view.cursor_column),
                                            static_cast<SHORT>(area_.Top + view.cursor_row)});
    cursor_row_ = view.cursor_row;
    cursor_column_ = view.cursor_column;
  }
  if (static_cast<int>(visible) != cursor_visible_) {
    const CONSOLE_CURSOR_INFO cursor{own_cursor_.dwSize, visible ? TRUE : FALSE};
    SetConsoleCursorInfo(output_, &cursor);
    cursor_visible_ = visible;
  }
}

void Console::restore() {
  const Held held(drawing_);
  if (!active_.exchange(false)) return;
  Console* self = this;
  g_active.compare_exchange_strong(self, nullptr);
  // The cells first, while the buffer still holds the area; then the
  // window and the buffer's size, which the cursor must lie within.
  if (!area_before_.empty()) copy_area(output_, area_, area_before_.data(), true);
  SetConsoleWindowInfo(output_, TRUE, &own_.srWindow);
  SetConsoleScreenBufferSize(output_, own_.dwSize);
  SetConsoleCursorPosition(output_, own_.dwCursorPosition);
  SetConsoleCursorInfo(output_, &own_cursor_);
  SetConsoleMode(output_, output_mode_);
  SetConsoleMode(input_, input_mode_);
  if (own_output_cp_ != 0) SetConsoleOutputCP(own_output_cp_);
}

void Console::set_code_page(CodePage page) {
  code_page_ = page;
  // The cells go out as Unicode whatever the console's code page, but what
  // a program writes as bytes to this console while the menu runs reads in
  // the menu's; its own comes back with restore.
  if (!active_) return;
  if (own_output_cp_ == 0) own_output_cp_ = GetConsoleOutputCP();
  SetConsoleOutputCP(static_cast<UINT>(number_of(page)));
  // The same codes stand for other glyphs now.
  shown_.reset();
}

void Console::pump() {
  DWORD count = 0;
  if (!GetNumberOfConsoleInputEvents(input_, &count)) console_gone();
  if (count == 0) return;
  INPUT_RECORD records[kRecordsAtOnce];
  if (!ReadConsoleInputW(input_, records, kRecordsAtOnce, &count)) console_gone();
  for (DWORD i = 0; i < count; ++i) {
    if (records[i].EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
    const std::optional<KeyCode> code = win32::key_of(
        win32::KeyRecord{key.bKeyDown != FALSE, key.wVirtualKeyCode, key.wVirtualScanCode,
                         static_cast<char16_t>(key.uChar.UnicodeChar), key.dwControlKeyState},
        code_page_);
    if (!code) continue;
    for (WORD n = 0; n < std::max<WORD>(1, key.wRepeatCount); ++n) {
      ready_.push_back(InputEvent::of_key(*code));
    }
  }
}

InputEvent Console::take_event() {
  // A break comes first: it was pressed to stop what is going on.
  if (pending_breaks_.load() > 0) {
    pending_breaks_.fetch_sub(1);
    return InputEvent::of_key(kCtrlC);
  }
  InputEvent event = std::move(ready_.front());
  ready_.pop_front();
  return event;
}

void Console::wait(DWORD timeout_ms) {
  const HANDLE handles[] = {input_, breaks_};
  const DWORD woken = WaitForMultipleObjects(2, handles, FALSE, timeout_ms);
  if (woken == WAIT_FAILED) console_gone();
  if (woken == WAIT_OBJECT_0) pump();
}

bool Console::input_waiting() {
  if (!active_) return false;
  if (!event_ready()) pump();
  return event_ready();
}

InputEvent Console::read_input() {
  if (!active_) return InputEvent::of_key(key::kEsc);
  pump();
  while (!event_ready()) wait(INFINITE);
  return take_event();
}

void Console::wait_input_or_tick() {
  const ULONGLONG tick = GetTickCount64() + ms_until_next_second();
  if (!active_) {
    Sleep(static_cast<DWORD>(tick - GetTickCount64()));
    return;
  }
  pump();
  while (!event_ready()) {
    const ULONGLONG now = GetTickCount64();
    if (now >= tick) return;
    wait(static_cast<DWORD>(tick - now));
  }
}

// The console has gone: nothing can be shown or typed any more. End as
// closing the console would have ended the program.
void Console::console_gone() {
  restore();
  ExitProcess(128 + 1);
}

BOOL WINAPI on_control(DWORD event) {
  Console* console = g_active.load();
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      if (console == nullptr) return FALSE;
      console->take_break();
      return TRUE;
    default:
      // The console is closing, or the user logs off: the process ends
      // when this returns.
      if (console != nullptr) console->restore();
      return FALSE;
  }
}

void restore_at_exit() {
  if (Console* console = g_active.load()) console->restore();
}

// A crash, or an abort: the console is given back before the program ends
// as it would have.
LONG WINAPI restore_on_crash(EXCEPTION_POINTERS*) {
  restore_at_exit();
  return EXCEPTION_CONTINUE_SEARCH;
}

extern "C" void restore_on_abort(int signal_number) {
  restore_at_exit();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace

std::unique_ptr<Win32Console> Win32Console::open(std::string& error) {
  if (g_active.load() != nullptr) {
    error = "the console is already in use";
    return nullptr;
  }
  auto console =
      std::make_unique<Console>(GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE));
  if (!console->start(error)) return nullptr;
  g_active = console.get();
  static bool hooks = false;
  if (!hooks) {
    SetConsoleCtrlHandler(on_control, TRUE);
    std::atexit(restore_at_exit);
    SetUnhandledExceptionFilter(restore_on_crash);
    std::signal(SIGABRT, restore_on_abort);
    hooks = true;
  }
  return console;
}

}  // namespace vx
