// Text from a launch script as m shows it. A name or a directory typed into
// the menu is code page 437 text, and any byte of it may be a control byte
// to the terminal (ESC starts a sequence that can switch screens, set the
// title or worse), so every byte is shown as the character it stands for
// and none reaches the terminal as it is.
#pragma once

#include <string>

namespace vx {

// On a UTF-8 terminal each byte becomes its code page 437 glyph in UTF-8
// (0x1B shows as an arrow, 0x82 as e-acute); elsewhere bytes 0x20-0x7E stay
// and every other byte shows as '?'.
std::string terminal_text(const std::string& bytes, bool utf8);

}  // namespace vx
