// The terminal backend's insides, shared by its source files: the curses
// terminal class and the helpers its parts lend each other. Included only by
// src/screen/terminal_*.cc.
#pragma once

// Wide-character curses, and no macros that would collide with the standard
// library (erase, clear, move, ...).
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1

#include <curses.h>
#include <signal.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <cwchar>
#include <deque>

#include "screen/terminal_backend.h"

namespace vx::terminal_detail {

constexpr int kMinColumns = 80;
constexpr int kMinRows = 24;
// Long enough for a terminal's key sequence to arrive whole, short enough
// that a lone Esc answers at once.
constexpr int kEscDelayMs = 25;

// How the terminal can show the glyphs of code page 437.
enum class GlyphSet {
  unicode,  // a UTF-8 locale: the glyphs themselves
  locale,   // another locale: its own characters, the terminal's line drawing, ASCII
  ascii,    // plain ASCII only (VELMARIX_ASCII)
};

// What is drawn for one code: a character, and A_ALTCHARSET when it is one
// of the terminal's line-drawing characters.
struct Glyph {
  wchar_t character = L' ';
  attr_t attributes = A_NORMAL;
};

// Teaches curses every dialect's sequences for the keys the menu uses.
void define_key_sequences();
// The KeyCode of a curses function key; kUnknownKey when the menu has none.
KeyCode function_key_code(int key);
// The KeyCode of a typed character, or 0 when it has none and is dropped.
KeyCode character_key_code(wint_t ch);
// The glyph drawn for each code page 437 code in the given set: its own
// where the locale can show it in one cell, line drawing from the terminal's
// own set outside UTF-8, else an ASCII stand-in. Needs curses started.
std::array<Glyph, 256> make_glyphs(GlyphSet set);

// A key or a mouse event, as the backend hands them out.
struct Input {
  KeyCode key;
  MouseEvent mouse;  // when key is kMouseEvent
};

class CursesTerminal final : public TerminalBackend {
 public:
  CursesTerminal(SCREEN* screen, GlyphSet glyph_set);
  ~CursesTerminal() override { restore(); }

  void present(const ConsoleView& view) override;
  bool key_waiting() override;
  KeyCode read_key() override;
  MouseEvent last_mouse() const override { return last_mouse_; }
  void wait_key_or_tick() override;
  std::int64_t now() override { return static_cast<std::int64_t>(std::time(nullptr)); }
  void bell() override {
    if (screen_ != nullptr) beep();
  }
  void restore() override;
  std::uint64_t cells_drawn() const override { return cells_drawn_; }

 private:
  // Input (terminal_keys.cc).
  bool fetch(int timeout_ms);
  void queue_input(int result, wint_t ch);
  void take_escape();
  void take_sequence(wint_t introducer);
  void take_mouse();

  // Waiting and the terminal going away (terminal_backend.cc).
  int read_now(wint_t& ch);
  void wait_for_input(int timeout_ms);
  void check_hangup();
  [[noreturn]] void terminal_gone();

  // Output (terminal_draw.cc).
  void place_screen();
  void handle_resize();
  bool too_small() const { return LINES < kMinRows || COLS < kMinColumns; }
  void wait_for_room();
  void draw(bool everything);
  void draw_cell(int row, int column, CellWord word);
  short pair_for(short foreground, short background);
  void show_cursor(bool visible);

  SCREEN* screen_;
  int colours_ = 0;
  std::array<Glyph, 256> glyphs_{};
  bool mouse_on_ = false;
  // Where the 80x25 screen sits on a larger terminal: centred.
  int row_offset_ = 0;
  int column_offset_ = 0;

  // The grid as last presented, and as it stands on the terminal.
  Grid wanted_{};
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  bool cursor_visible_ = false;
  bool mono_ = false;
  bool have_view_ = false;
  Grid shown_{};
  bool shown_valid_ = false;
  bool shown_mono_ = false;
  int cursor_state_ = -1;

  std::deque<Input> input_;
  MouseEvent last_mouse_{};
  std::array<std::array<short, 8>, 16> pairs_{};
  short next_pair_ = 1;
  std::uint64_t cells_drawn_ = 0;

  sigset_t original_mask_;
  sigset_t waiting_mask_;
};

}  // namespace vx::terminal_detail
