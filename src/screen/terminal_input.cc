// The key decoder.

#include "screen/terminal_input.h"

#include "types/codepage.h"
#include "types/keys.h"

namespace vx::terminal {
namespace {

constexpr char kEsc = '\033';
constexpr std::string_view kPasteStart = "\033[200~";
constexpr std::string_view kPasteEnd = "\033[201~";

bool in_range(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

// The number of bytes a UTF-8 sequence has by its first byte; 0 when the
// byte cannot start one.
std::size_t utf8_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (in_range(lead, 0xC2, 0xDF)) return 2;
  if (in_range(lead, 0xE0, 0xEF)) return 3;
  if (in_range(lead, 0xF0, 0xF4)) return 4;
  return 0;
}

}  // namespace

const std::vector<KeyString>& dialect_keys() {
  static const std::vector<KeyString> keys = {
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
      {"\033[5~", kPageUp},
      {"\033[6~", kPageDown},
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
      {"\033OM", key::kEnter},
      // Ctrl with Up and Down: xterm's modifier 5, and rxvt's own forms.
      {"\033[1;5A", key::kCtrlUp},
      {"\033[1;5B", key::kCtrlDown},
      {"\033Oa", key::kCtrlUp},
      {"\033Ob", key::kCtrlDown},
  };
  return keys;
}

KeyDecoder::KeyDecoder(const std::vector<KeyString>& terminal_keys, const Charset& charset)
    : keys_(terminal_keys), charset_(charset) {
  keys_.insert(keys_.end(), dialect_keys().begin(), dialect_keys().end());
}

void KeyDecoder::feed(std::string_view bytes, Millis now) {
  if (bytes.empty()) return;
  // Bytes held back whose time ran out before these came are what they are
  // alone, whenever the caller asks: Esc and a key typed after the timeout
  // are Esc and the key, not Alt with it.
  if (!pending_.empty() && now - last_byte_ >= kEscapeTimeoutMs) {
    while (!pending_.empty()) {
      if (step(true) == Step::wait) break;
    }
  }
  pending_.append(bytes);
  last_byte_ = now;
}

void KeyDecoder::clear() {
  pending_.clear();
  events_.clear();
  in_paste_ = false;
  pasted_.clear();
}

std::optional<Millis> KeyDecoder::deadline() const {
  if (!pending_.empty()) return last_byte_ + kEscapeTimeoutMs;
  if (in_paste_) return last_byte_ + kPasteTimeoutMs;
  return std::nullopt;
}

std::optional<InputEvent> KeyDecoder::next(Millis now) {
  const bool timed_out = now - last_byte_ >= kEscapeTimeoutMs;
  while (events_.empty() && !pending_.empty()) {
    if (step(timed_out) == Step::wait) break;
  }
  if (events_.empty() && in_paste_ && pending_.empty() && now - last_byte_ >= kPasteTimeoutMs) {
    in_paste_ = false;
  }
  if (events_.empty()) return std::nullopt;
  InputEvent event = std::move(events_.front());
  events_.pop_front();
  return event;
}

KeyDecoder::Step KeyDecoder::step(bool timed_out) {
  if (in_paste_) return paste(timed_out);
  if (pending_[0] == kEsc) return escape(timed_out);
  return character(timed_out);
}

void KeyDecoder::key(KeyCode code, std::size_t length) {
  pending_.erase(0, length);
  events_.push_back(InputEvent::of_key(code));
}

KeyDecoder::Step KeyDecoder::escape(bool timed_out) {
  if (pending_.size() == 1) {
    if (!timed_out) return Step::wait;
    key(key::kEsc, 1);
    return Step::done;
  }
  if (pending_[1] == '[' || pending_[1] == 'O') return control_sequence(timed_out);
  // Esc pressed twice: two Escs, the second one held like the first.
  if (pending_[1] == kEsc) {
    key(key::kEsc, 1);
    return Step::done;
  }
  return alt(timed_out);
}

// ESC and a character within the timeout: the terminal's way of sending Alt
// with the key that types it. It is the key's Alt code, as the Windows
// console gives it, or a key no command uses where the key has none; never
// Esc, which would quit, nor the character, which would be typed.
KeyDecoder::Step KeyDecoder::alt(bool timed_out) {
  char32_t character = 0;
  const std::size_t length = decode(std::string_view(pending_).substr(1), timed_out, character);
  if (length == 0) return Step::wait;
  std::optional<KeyCode> code;
  if (character != 0 && character < 0x80) {
    code = key::alt_of_character(static_cast<char>(character));
  }
  key(code.value_or(kUnknownKey), 1 + length);
  return Step::done;
}

// A sequence after ESC [ or ESC O: parameter bytes, intermediate bytes and
// one final byte; the Linux console's function keys, ESC [ [ and a letter;
// and the mouse reports. A sequence cut short by a byte that cannot go on
// with it ends as an unknown key there, so that the key in that byte counts;
// one that stops arriving ends as an unknown key when the time is up.
KeyDecoder::Step KeyDecoder::control_sequence(bool timed_out) {
  const std::size_t size = pending_.size();
  std::size_t end = 0;  // the sequence's length once known
  if (size > 2 && pending_[1] == '[' && pending_[2] == '<') return sgr_mouse(timed_out);
  if (size > 2 && pending_[1] == '[' && pending_[2] == 'M') return x10_mouse(timed_out);
  if (size > 2 && pending_[1] == '[' && pending_[2] == '[') {
    if (size >= 4) end = 4;
  } else {
    std::size_t i = 2;
    while (i < size && in_range(static_cast<unsigned char>(pending_[i]), 0x30, 0x3F)) ++i;
    while (i < size && in_range(static_cast<unsigned char>(pending_[i]), 0x20, 0x2F)) ++i;
    if (i < size) {
      if (!in_range(static_cast<unsigned char>(pending_[i]), 0x40, 0x7E)) {
        key(kUnknownKey, i);
        return Step::done;
      }
      end = i + 1;
    }
  }
  if (end == 0) {
    if (!timed_out) return Step::wait;
    // ESC [ or ESC O and nothing more: Alt with that key.
    const std::optional<KeyCode> alt =
        size == 2 ? key::alt_of_character(pending_[1]) : std::nullopt;
    key(alt.value_or(kUnknownKey), size);
    return Step::done;
  }
  const std::string_view sequence(pending_.data(), end);
  if (sequence == kPasteStart) {
    pending_.erase(0, end);
    in_paste_ = true;
    return Step::done;
  }
  for (const KeyString& known : keys_) {
    if (known.bytes == sequence) {
      key(known.key, end);
      return Step::done;
    }
  }
  key(kUnknownKey, end);
  return Step::done;
}

// ESC [ < button ; x ; y, then M for a press or m for a release.
KeyDecoder::Step KeyDecoder::sgr_mouse(bool timed_out) {
  const std::size_t size = pending_.size();
  std::size_t i = 3;
  int numbers[3] = {0, 0, 0};
  int count = 0;
  bool digits = false;
  for (; i < size; ++i) {
    const char byte = pending_[i];
    if (byte >= '0' && byte <= '9') {
      if (count < 3 && numbers[count] < 100000) numbers[count] = numbers[count] * 10 + (byte - '0');
      digits = true;
    } else if (byte == ';') {
      ++count;
      digits = false;
    } else {
      break;
    }
  }
  if (i == size) {
    if (!timed_out) return Step::wait;
    pending_.clear();
    return Step::done;
  }
  const char final_byte = pending_[i];
  if ((final_byte == 'M' || final_byte == 'm') && count == 2 && digits) {
    mouse(numbers[0], final_byte == 'M', numbers[1], numbers[2], i + 1);
  } else {
    // Not a report after all: dropped up to where it went wrong.
    pending_.erase(0, final_byte == 'M' || final_byte == 'm' ? i + 1 : i);
  }
  return Step::done;
}

// ESC [ M and three bytes: the button, x and y, each plus 32.
KeyDecoder::Step KeyDecoder::x10_mouse(bool timed_out) {
  if (pending_.size() < 6) {
    if (!timed_out) return Step::wait;
    pending_.clear();
    return Step::done;
  }
  const int button = static_cast<unsigned char>(pending_[3]) - 32;
  const int x = static_cast<unsigned char>(pending_[4]) - 32;
  const int y = static_cast<unsigned char>(pending_[5]) - 32;
  // In this form a release names no button.
  const bool release = (button & 0x43) == 3;
  mouse(release ? 0 : button, !release, x, y, 6);
  return Step::done;
}

// A report in SGR's terms: bits 0-1 the button, 4, 8 and 16 the shift,
// meta and control keys, 32 motion, 64 the wheel. x and y count from 1.
// Only presses of the left button and the wheel mean anything here.
void KeyDecoder::mouse(int button, bool press, int x, int y, std::size_t length) {
  pending_.erase(0, length);
  button &= ~(4 | 8 | 16);
  if (!press || (button & 32) != 0 || x < 1 || y < 1) return;
  MouseEvent event{MouseEvent::Kind::click, y - 1, x - 1};
  if ((button & 64) != 0) {
    if ((button & 3) > 1) return;
    event.kind = (button & 3) == 0 ? MouseEvent::Kind::wheel_up : MouseEvent::Kind::wheel_down;
  } else if (button != 0) {
    return;
  } else if (last_click_ && last_byte_ - *last_click_ <= kDoubleClickMs &&
             last_click_row_ == event.row && last_click_column_ == event.column) {
    event.kind = MouseEvent::Kind::double_click;
    last_click_.reset();
  } else {
    last_click_ = last_byte_;
    last_click_row_ = event.row;
    last_click_column_ = event.column;
  }
  events_.push_back(InputEvent::of_mouse(event));
}

std::size_t KeyDecoder::decode(std::string_view text, bool timed_out, char32_t& character) const {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (!charset_.utf8) {
    character = lead < 0x80 ? lead : charset_.single_byte[lead];
    return 1;
  }
  const std::size_t length = utf8_length(lead);
  character = 0;
  if (length == 0) return 1;
  char32_t value = length == 1 ? lead : lead & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= text.size()) return timed_out ? text.size() : 0;
    const auto byte = static_cast<unsigned char>(text[i]);
    // A byte that cannot go on with the character is a character of its own.
    if ((byte & 0xC0) != 0x80) return i;
    value = (value << 6) | (byte & 0x3F);
  }
  // Overlong forms and surrogates make no character.
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < least[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
    return length;
  }
  character = value;
  return length;
}

KeyDecoder::Step KeyDecoder::character(bool timed_out) {
  char32_t value = 0;
  const std::size_t length = decode(pending_, timed_out, value);
  if (length == 0) return Step::wait;
  pending_.erase(0, length);
  character_code(value);
  return Step::done;
}

void KeyDecoder::character_code(char32_t character) {
  switch (character) {
    case 0:
      return;
    case U'\n':
    case U'\r':
      events_.push_back(InputEvent::of_key(key::kEnter));
      return;
    case 0x7F:
    case 0x08:
      events_.push_back(InputEvent::of_key(key::kBackspace));
      return;
    default:
      break;
  }
  if (character < 0x80) {
    events_.push_back(InputEvent::of_key(static_cast<KeyCode>(character)));
    return;
  }
  // Other characters by their code in the code page. Glyphs of the control
  // range (an arrow typed as text) are not taken: their codes are keys like
  // Esc.
  const int code = code_of(code_page_, character);
  if (code >= 0x80) events_.push_back(InputEvent::of_key(static_cast<KeyCode>(code)));
}

// Pasted text up to the end of the paste, as characters; control bytes and
// characters without a code are left out, so nothing pasted is a key.
KeyDecoder::Step KeyDecoder::paste(bool timed_out) {
  std::size_t end = pending_.find(kPasteEnd);
  std::size_t text_end = end;
  if (end == std::string::npos) {
    // Bytes that may be the start of the end are kept until it is known.
    text_end = pending_.size();
    if (!timed_out) {
      for (std::size_t keep = std::min(pending_.size(), kPasteEnd.size() - 1); keep > 0; --keep) {
        if (kPasteEnd.substr(0, keep) ==
            std::string_view(pending_).substr(pending_.size() - keep)) {
          text_end = pending_.size() - keep;
          break;
        }
      }
    }
  }
  std::size_t at = 0;
  while (at < text_end) {
    char32_t value = 0;
    const std::size_t length = decode(std::string_view(pending_).substr(at, text_end - at),
                                      timed_out || end != std::string::npos, value);
    if (length == 0) break;
    at += length;
    const int code = value >= 0x20 && value != 0x7F ? code_of(code_page_, value) : -1;
    if (code >= 0x20) pasted_ += static_cast<char>(code);
  }
  pending_.erase(0, at);
  if (end != std::string::npos && at == text_end) {
    pending_.erase(0, kPasteEnd.size());
    in_paste_ = false;
  }
  if (!pasted_.empty()) {
    events_.push_back(InputEvent::of_paste(std::move(pasted_)));
    pasted_.clear();
  }
  return at > 0 || !in_paste_ ? Step::done : Step::wait;
}

}  // namespace vx::terminal
