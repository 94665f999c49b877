// The key decoder: a state machine from what a terminal sends, and when, to
// input events. It knows the keys of the terminal's terminfo entry and the
// dialects of xterm, tmux and screen, rxvt, the Linux console and the vt100
// (terminals do not always send the form their entry lists: one inside tmux,
// or a wrong TERM), xterm's mouse reports in SGR and X10 form, bracketed
// paste, and Alt with a key sent as ESC before the key. Pure: bytes and the
// time go in, events come out, so that tests feed it strings and a fake clock.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/backend.h"
#include "types/codepage.h"
#include "types/keys.h"

namespace vx::terminal {

// Keys that no command uses (types/keys.h), which the decoder still tells
// apart.
using key::kPageDown;
using key::kPageUp;
using key::kUnknownKey;

// How long the rest of a key sequence may take to arrive after its last
// byte came; a lone Esc is Esc once this has passed, and a key that comes
// after it is a key of its own, not Alt with that key. Short enough that Esc
// is answered within 30 ms, long enough for a sequence a terminal or a
// multiplexer sends in pieces.
constexpr int kEscapeTimeoutMs = 20;

// How close together two clicks make a double click.
constexpr int kDoubleClickMs = 200;

// How long a paste may pause before it counts as ended although the
// terminal never said so; until then every byte is pasted text.
constexpr int kPasteTimeoutMs = 500;

// Milliseconds on a steady clock.
using Millis = std::int64_t;

struct KeyString {
  std::string bytes;
  KeyCode key;
};

// The key sequences of every dialect the decoder knows besides the
// terminal's own entry.
const std::vector<KeyString>& dialect_keys();

// How the bytes that are no key sequence become characters.
struct Charset {
  bool utf8 = true;
  // Outside UTF-8: the Unicode character of each byte, 0 for none.
  std::array<char32_t, 256> single_byte{};
};

class KeyDecoder {
 public:
  // terminal_keys: the keys of the terminal's terminfo entry; they win over
  // the dialects where the two differ.
  KeyDecoder(const std::vector<KeyString>& terminal_keys, const Charset& charset);

  // Takes bytes that arrived at `now`.
  void feed(std::string_view bytes, Millis now);
  // The next event that is complete at `now`: bytes held back as the start
  // of a sequence become what they are once the escape timeout has passed.
  // Mouse events are on the terminal; the caller places them on the screen.
  std::optional<InputEvent> next(Millis now);
  // When held-back bytes are to be looked at again; nothing when none are.
  std::optional<Millis> deadline() const;
  // Forgets every byte and event not yet taken (typed blind).
  void clear();
  // The code page that typed and pasted characters become codes of from
  // now on; code page 437 until it is set.
  void set_code_page(CodePage page) { code_page_ = page; }

 private:
  enum class Step { done, wait };
  Step step(bool timed_out);
  Step escape(bool timed_out);
  Step alt(bool timed_out);
  Step character(bool timed_out);
  Step control_sequence(bool timed_out);
  Step sgr_mouse(bool timed_out);
  Step x10_mouse(bool timed_out);
  Step paste(bool timed_out);
  void key(KeyCode code, std::size_t length);
  void mouse(int button, bool press, int x, int y, std::size_t length);
  void character_code(char32_t character);
  // Decodes the character at the start of text: its length, or 0 when it is
  // cut short; `character` is 0 for bytes that make no character.
  std::size_t decode(std::string_view text, bool timed_out, char32_t& character) const;

  std::vector<KeyString> keys_;
  Charset charset_;
  CodePage code_page_ = CodePage::cp437;
  std::string pending_;
  Millis last_byte_ = 0;
  std::deque<InputEvent> events_;
  bool in_paste_ = false;
  std::string pasted_;
  // The last left click, for making the next one a double click.
  std::optional<Millis> last_click_;
  int last_click_row_ = -1;
  int last_click_column_ = -1;
};

}  // namespace vx::terminal
