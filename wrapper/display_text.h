// Text from a launch script as m shows it. A name or a directory typed into
// the menu is text of the menu folder's code page, and any byte of it may be
// a control byte to the terminal (ESC starts a sequence that can switch
// screens, set the title or worse), so every byte is shown as the character
// it stands for and none reaches the terminal as it is.
#pragma once

#include <string>

#include "types/codepage.h"

namespace vx {

// On a UTF-8 terminal each byte becomes its glyph in the code page, in
// UTF-8 (0x1B shows as an arrow, 0x82 as e-acute in code page 437). Elsewhere
// bytes 0x20-0x7E stay; a letter of a national code page shows as the
// locale's own character where the locale has it in bytes no terminal takes
// for a control (0xA0 and up), else as its ASCII base letter where it has
// one (C for C-caron); every other byte shows as '?'.
std::string terminal_text(const std::string& bytes, bool utf8, CodePage page = CodePage::cp437);

}  // namespace vx
