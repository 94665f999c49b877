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
#include <string>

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

// How the terminal is set to draw: the state its last frame left it in.
// Colours are terminal colour numbers, -1 the terminal's own default, -2
// not known.
struct Pen {
  short foreground = -1;
  short background = -1;
  bool bold = false;
  bool blink = false;
  bool underline = false;
  bool reverse = false;
  bool line_drawing = false;  // the terminal's alternate character set

  bool operator==(const Pen& other) const = default;
};

// The terminal's own strings for what a frame needs, from its terminfo entry
// without padding; empty when the terminal has none.
struct Capabilities {
  std::string clear;
  std::string cursor_address;  // a template for tparm
  std::string set_foreground;  // a template for tparm
  std::string set_background;  // a template for tparm
  std::string original_pair;
  std::string attributes_off;
  std::string bold;
  std::string blink;
  std::string underline;
  std::string reverse;
  std::string line_drawing_on;
  std::string line_drawing_off;
  std::string cursor_hidden;
  std::string cursor_normal;
  std::string repeat;            // a template for tparm
  std::string erase_characters;  // a template for tparm
  std::string clear_to_end;
  // attributes_off also leaves the alternate character set.
  bool off_ends_line_drawing = false;
  // attributes_off also gives back the terminal's own colours.
  bool off_ends_colours = false;
  // Writing the bottom right cell scrolls the screen.
  bool bottom_right_scrolls = false;
  // After a character in the last column, the cursor is still on its line:
  // a carriage return and a line feed take it to the start of the next.
  bool newline_after_edge = false;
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

  // Curses reads the keys but draws nothing: its read would first bring
  // the terminal up to a window that was changed (a new one, or one
  // resized), and the frames are the program's own.
  static void keep_curses_quiet() { untouchwin(stdscr); }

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
  int draw_run(int row, int column, int end);
  bool erase_blanks(int terminal_row, int column, int last);
  Pen pen_for(CellWord word) const;
  void show_cursor(bool visible);
  // The frame being made: everything a frame sends is gathered in frame_
  // and goes to the terminal in one write, so that the terminal never shows
  // half of it.
  void load_capabilities();
  void put_template(const std::string& form, int first, int second = 0);
  void move_to(int row, int column);
  void set_pen(const Pen& pen);
  void pen_to_default();
  void clear_terminal();
  void send_frame();

  Capabilities caps_;
  std::string frame_;
  Pen pen_{};
  // Where the terminal's cursor is; -1 when not known. After a character in
  // the last column the column is not known, and the row only where the
  // terminal waits for the next character to wrap.
  int at_row_ = -1;
  int at_column_ = -1;
  // What each code is drawn as, in the bytes of the locale.
  std::array<std::string, 256> glyph_bytes_{};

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
  std::uint64_t cells_drawn_ = 0;

  sigset_t original_mask_;
  sigset_t waiting_mask_;
};

}  // namespace vx::terminal_detail
