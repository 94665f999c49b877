// Showing a kiosk's notice.
#include "wrapper/kiosk_notice.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

#include "store/held_files.h"
#include "store/paths.h"
#include "store/trust.h"
#include "store/write_all.h"
#include "types/codepage.h"

namespace vx {

namespace {

// Reads a kiosk's notice under the trust rule, makes its bytes fit for the terminal, cuts them
// into pages and shows each until Enter is pressed. The raw bytes go from read_notice through the
// caller to show_notice, which filters them before paging, so widths are measured on the text that
// is really printed. The terminal size and the locale are taken once per showing, and the same
// UTF-8 choice serves the filter and the page cutter. Limits are set anew for each page.
constexpr const char* kMorePrompt = "-- Press Enter for more --";
constexpr const char* kLastPrompt = "Press Enter to go on.";

// The length of the UTF-8 sequence that starts at `at` and the character it
// encodes, when it is a whole, shortest one; 0 when it is not.
std::size_t utf8_character(const std::string& bytes, std::size_t at, char32_t& character) {
  // Every byte is read as unsigned, since a plain char may be negative and would then miss the
  // range tests below.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused before its later bytes are read.
  if (at + length > bytes.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    value = value << 6 | (byte(at + i) & 0x3F);
  }
  constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  // Overlong forms, surrogates and values past U+10FFFF are refused. E0 80 AF, for example,
  // decodes to 0x2F, which is below the 0x800 that three bytes must reach, so it gives 0.
  if (value < kShortest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return 0;
  }
  character = value;
  return length;
}

// The columns that a line of display text takes.
int line_width(const std::string& line, bool utf8) {
  constexpr int kTabStop = 8;
  int width = 0;
  for (std::size_t i = 0; i < line.size();) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if (byte == '\t') {
      // A tab goes to the next multiple of 8: from column 3 it adds 5, from column 8 a full 8.
      width += kTabStop - width % kTabStop;
      ++i;
    } else if (byte < 0x80 || !utf8) {
      ++width;
      ++i;
    } else {
      char32_t character = 0;
      const std::size_t length = utf8_character(line, i, character);
      width += character >= 0x1100 ? 2 : 1;
      // A byte that starts no whole character still moves on by one, or the loop would never end.
      i += length == 0 ? 1 : length;
    }
  }
  return width;
}

// The terminal's rows and columns, or 24 by 80 when it cannot tell.
void terminal_size(int& rows, int& columns) {
  winsize size{};
  const bool known =
      ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0;
  rows = known ? size.ws_row : 24;
  columns = known ? size.ws_col : 80;
}

}  // namespace

NoticeRead read_notice(const std::string& path) {
  NoticeRead notice;
  // Each refusal returns through this helper while `text` is still empty, so a caller gets either
  // a problem or the text.
  const auto problem = [&](const std::string& why) {
    notice.problem = "the notice " + path + " cannot be shown: " + why;
    return notice;
  };
  const TrustedUser root{};
  TrustOutcome outcome;
  const TrustedFolder folder = TrustedFolder::open(folder_of(path), root, MakeFolders::no, outcome);
  if (!outcome.ok()) return problem(outcome.because(path));
  // One byte more than the limit is asked for, so that a file of 65536 bytes can be told from a
  // longer one.
  const HeldRead read = read_held_file(folder, base_name(path), root, kLongestNotice + 1);
  if (!read.exists) return problem("it does not exist");
  if (!read.distrust.empty()) return problem("it " + read.distrust);
  if (read.error != 0) return problem(std::strerror(read.error));
  if (read.bytes.size() > kLongestNotice) return problem("it is longer than 64 KiB");
  notice.text.assign(read.bytes.begin(), read.bytes.end());
  return notice;
}

std::string notice_display_text(const std::string& bytes, bool utf8) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == '\n' || byte == '\t') {
      // Nothing is added here and the line feed is copied on the next round. A carriage return
      // anywhere else falls through to '?': "a\r\nb\r" becomes "a\nb?".
      out += static_cast<char>(byte);
    } else if (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      // A line end written as CR LF.
    } else if (byte < 0x20 || byte == 0x7F) {
      out += '?';
    } else if (byte < 0x80) {
      out += static_cast<char>(byte);
    } else if (!utf8) {
      out += byte >= 0xA0 ? static_cast<char>(byte) : '?';
    } else {
      char32_t character = 0;
      const std::size_t length = utf8_character(bytes, i, character);
      if (length != 0 && character >= 0xA0) {
        out.append(bytes, i, length);
        i += length;
        continue;
      }
      // A control character of the second set, or a byte of no whole
      // character: each byte of it shows as '?'.
      const std::size_t skip = length != 0 ? length : 1;
      out.append(skip, '?');
      i += skip;
      continue;
    }
    ++i;
  }
  return out;
}

std::vector<std::string> notice_pages(const std::string& display_text, int rows, int columns,
                                      bool utf8) {
  // The last row is kept for the prompt: 24 rows leave 23 for text. A terminal of one row still
  // gets one line a page, which keeps the paging going.
  const int room = rows > 1 ? rows - 1 : 1;
  if (columns < 1) columns = 1;
  std::vector<std::string> pages;
  std::string page;
  int used = 0;
  std::size_t start = 0;
  while (start < display_text.size()) {
    std::size_t end = display_text.find('\n', start);
    if (end == std::string::npos) end = display_text.size();
    const std::string line = display_text.substr(start, end - start);
    start = end + 1;
    const int width = line_width(line, utf8);
    // Rounds up to whole rows: at 80 columns a width of 80 takes 1 row and 81 takes 2. An empty
    // line still takes one.
    const int height = width == 0 ? 1 : (width + columns - 1) / columns;
    // The test for `used` lets a line taller than the page start on an empty one; without it an
    // empty page would be pushed first.
    if (used > 0 && used + height > room) {
      pages.push_back(page);
      page.clear();
      used = 0;
    }
    page += line + "\n";
    used += height;
  }
  // An empty notice still gives one empty page, so show_notice asks for Enter there too.
  if (!page.empty() || pages.empty()) pages.push_back(page);
  return pages;
}

NoticeEnd show_notice(TerminalSystem& system, KioskLimits& limits, const std::string& text) {
  int rows = 0;
  int columns = 0;
  terminal_size(rows, columns);
  const bool utf8 = locale_is_utf8();
  const std::vector<std::string> pages =
      notice_pages(notice_display_text(text, utf8), rows, columns, utf8);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    system.clear_screen();
    write_all(STDOUT_FILENO, pages[i]);
    write_all(STDOUT_FILENO, i + 1 < pages.size() ? kMorePrompt : kLastPrompt);
    // Only Enter starts the idle time again: other keys do nothing, so
    // they are no sign that anyone reads.
    system.set_limits(limits.wait_limits());
    for (;;) {
      const std::optional<unsigned char> key = system.read_key();
      // No key means either a reached limit or an end of input; the system is asked which, because
      // the caller ends the session differently for each.
      if (!key) return system.limit_reached() ? NoticeEnd::limit : NoticeEnd::no_input;
      if (*key == '\r' || *key == '\n') break;
    }
    limits.activity();
  }
  system.clear_screen();
  return NoticeEnd::read;
}

}  // namespace vx
