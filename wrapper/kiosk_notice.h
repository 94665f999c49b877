// The notice of a kiosk (`notice` in /etc/velmarix.conf): a text file, such
// as an acceptable-use policy, shown once as each session starts, before
// the first menu, until Enter is pressed. It must be root's and writable by
// nobody else, as the settings file is; one that cannot be read, or could
// have been written by someone else, keeps the session from starting, since
// the administrator requires it to be seen.
#pragma once

#include <string>
#include <vector>

#include "wrapper/kiosk_limits.h"
#include "wrapper/terminal_system.h"

namespace vx {

// Longer than any notice worth reading at a terminal.
constexpr std::size_t kLongestNotice = 64 * 1024;

struct NoticeRead {
  std::string text;     // the file's bytes
  std::string problem;  // why it cannot be shown, "" when it can
};

// Reads the notice by the trust rule for root: the file and every folder
// above it must be root's and writable by nobody else. A missing file is a
// problem too.
NoticeRead read_notice(const std::string& path);

// The text as the terminal gets it: line feeds and tabs as they are, a
// carriage return before a line feed left out, every other control
// character as '?'. In a UTF-8 locale only whole characters that are no
// control pass, else '?' for each byte that does not; elsewhere bytes 0x80
// to 0x9F, control characters of ISO 8859, are '?'.
std::string notice_display_text(const std::string& bytes, bool utf8);

// The text cut into pages of whole lines for a terminal of `rows` and
// `columns`, each leaving its last row to the prompt below it. A line
// wider than the terminal counts as the rows it wraps into; a character
// from U+1100 on counts as two columns, so a page may fall short but never
// runs over. A single line longer than a page is a page of its own.
std::vector<std::string> notice_pages(const std::string& display_text, int rows, int columns,
                                      bool utf8);

// How showing the notice ended.
enum class NoticeEnd {
  read,      // Enter was pressed on its last page
  limit,     // a limit of the session was reached first (system.reached())
  no_input,  // no key can come: the input ended, or m was asked to end
};

// Shows the pages one after another on the terminal, each until Enter is
// pressed (any other key does nothing), within the limits' idle time and
// the session's end; Enter on a page is someone being there.
NoticeEnd show_notice(TerminalSystem& system, KioskLimits& limits, const std::string& text);

}  // namespace vx
