// The line editor.
#include "screen/line_editor.h"

#include <cstring>

#include "types/codepage.h"
#include "types/keys.h"

namespace vx {

namespace {

// What a field takes beyond printable ASCII.
enum class Takes { ascii, letters };

// Keeps n, the buffer's text and the cells on screen in step: the cursor stays just after the last
// character shown, so adding and erasing both work at the end. The buffer must come in
// NUL-terminated and shorter than size.
KeyCode edit(Console& console, std::uint8_t attribute, char* buffer, int size, bool secret,
             FieldKeys keys, Takes text, FieldCheck takes) {
  const bool extended = keys == FieldKeys::extended;
  const CodePage page = console.code_page();
  // The upper bound comes before the cast, which would fold a larger code onto a letter: 0x1E9
  // would pass as 0xE9.
  const auto allowed = [&](KeyCode k) {
    if (k >= 0x20 && k <= 0x7E) return true;
    return text == Takes::letters && k >= 0x80 && k <= 0xFF &&
           national_letter(page, static_cast<unsigned char>(k));
  };
  console.set_cursor_shape(CursorShape::normal);
  console.set_text_attribute(attribute);
  int n = static_cast<int>(std::strlen(buffer));
  // Text already in the buffer is shown as it stands, tested neither by allowed nor by takes.
  for (int i = 0; i < n; ++i) console.put_char(secret ? '*' : static_cast<std::uint8_t>(buffer[i]));
  // Adds the character when the field has room for it and takes it; false
  // when it does not.
  const auto take = [&](KeyCode k) {
    // The last byte is kept for the NUL: with size 9, the eighth character goes in at n = 7 and a
    // ninth is refused at n = 8.
    if (n >= size - 1) return false;
    buffer[n] = static_cast<char>(k);
    buffer[n + 1] = '\0';
    // The check reads the buffer itself, so the character goes in first and is cut off again on
    // refusal, before n or the screen has changed.
    if (takes != nullptr && !takes(buffer)) {
      buffer[n] = '\0';
      return false;
    }
    ++n;
    console.put_char(secret ? '*' : static_cast<std::uint8_t>(k));
    return true;
  };
  for (;;) {
    const InputEvent input = console.read_input();
    if (input.kind == InputEvent::Kind::paste) {
      // The characters the field takes, as if typed; one bell when some did
      // not fit. The paste never ends the field.
      bool refused = false;
      // Goes on after a refusal, since the check may still take a later character. Bytes outside
      // allowed, such as a line feed, are skipped without a bell.
      for (unsigned char c : input.text) {
        if (!allowed(c)) continue;
        if (!take(c)) refused = true;
      }
      if (refused) console.put_char(kBell);
      continue;
    }
    if (input.kind != InputEvent::Kind::key) continue;
    const KeyCode k = input.key;
    if (allowed(k)) {
      if (!take(k)) console.put_char(kBell);
    } else if (k == key::kBackspace) {
      if (n > 0) {
        buffer[--n] = '\0';
        // Steps back, blanks the cell and steps back again.
        console.put_text("\b \b");
      }
    } else if (extended && k == key::kCtrlU) {
      // As many Backspaces as there are characters.
      while (n > 0) {
        buffer[--n] = '\0';
        console.put_text("\b \b");
      }
    } else if (extended && k == key::kCtrlL) {
      // Takes effect at the next read_input, which shows the grid before it waits.
      console.repaint_all();
    } else if (k == key::kEnter || k == key::kUp || k == key::kLeft || k == key::kRight ||
               k == key::kDown || (extended && k == key::kEsc)) {
      console.set_cursor_shape(CursorShape::hidden);
      return k;
    } else {
      console.put_char(kBell);
    }
  }
}

}  // namespace

KeyCode edit_line(Console& console, std::uint8_t attribute, char* buffer, int size,
                  FieldKeys keys) {
  return edit(console, attribute, buffer, size, false, keys, Takes::ascii, nullptr);
}

// A null takes makes this the same as edit_line.
KeyCode edit_checked_line(Console& console, std::uint8_t attribute, char* buffer, int size,
                          FieldCheck takes, FieldKeys keys) {
  return edit(console, attribute, buffer, size, false, keys, Takes::ascii, takes);
}

KeyCode edit_name(Console& console, std::uint8_t attribute, char* buffer, int size,
                  FieldKeys keys) {
  return edit(console, attribute, buffer, size, false, keys, Takes::letters, nullptr);
}

KeyCode edit_secret(Console& console, std::uint8_t attribute, char* buffer, int size,
                    FieldKeys keys) {
  // Stars also stand for text already in the buffer, so its length shows.
  return edit(console, attribute, buffer, size, true, keys, Takes::ascii, nullptr);
}

}  // namespace vx
