// The terminal's capabilities, loaded once from its terminfo entry through
// libtinfo: the strings frames are made of, the keys it sends, the modes the
// menu switches on, and how it draws lines outside UTF-8. With
// protocol/terminal_modes_posix.cc and m's terminal state, one of the three
// places that include a terminfo header.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "protocol/terminal_modes.h"
#include "screen/terminal_frame.h"
#include "screen/terminal_input.h"

namespace vx::terminal {

// How the terminal can show the glyphs of the code page.
enum class GlyphSet {
  unicode,  // a UTF-8 locale: the glyphs themselves
  locale,   // another locale: its own characters, the terminal's line drawing, ASCII
  ascii,    // plain ASCII only
};

struct Capabilities {
  FrameCapabilities frame;
  // The keys the entry lists, for the decoder.
  std::vector<KeyString> keys;
  std::vector<ModeSwitch> modes;
  // Sent once before the line-drawing set is used; empty when not needed.
  std::string line_drawing_setup;
  // Pairs of a vt100 line-drawing character and the terminal's own (acsc).
  std::string line_drawing_pairs;
  // The size the entry gives, for a terminal that cannot tell its own.
  TerminalSize size;
};

// Loads the entry of the terminal type `term` for the terminal on fd. Fails,
// with a message of one line for the caller to frame, when there is no such
// entry or the terminal cannot place the cursor.
std::optional<Capabilities> load_capabilities(const std::string& term, int fd, std::string& error);

// What each code of the code page is drawn as in the given set, in the
// bytes of the current locale: its own glyph where the locale can show it
// in one cell, line drawing from the terminal's own set outside UTF-8, else
// an ASCII stand-in.
Glyphs make_glyphs(GlyphSet set, const std::string& line_drawing_pairs,
                   CodePage page = CodePage::cp437);

}  // namespace vx::terminal
