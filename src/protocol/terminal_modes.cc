// The list of terminal modes, from terminfo or in xterm's form.
#include "protocol/terminal_modes.h"

namespace vx {

namespace {

// xterm's mouse tracking in every form a program may ask for: X10, normal,
// button and any motion, and the UTF-8, SGR and urxvt encodings of reports.
constexpr const char* kEveryMouseFormOff =
    "\033[?9l\033[?1000l\033[?1002l\033[?1003l\033[?1005l\033[?1006l\033[?1015l";
// Presses and releases reported, in SGR form where the terminal has it; a
// terminal without SGR reports ignores the second and reports in X10 form.
constexpr const char* kMouseOn = "\033[?1000h\033[?1006h";

std::string plain(const std::optional<std::string>& text) {
  return text ? without_padding(*text) : std::string();
}

}  // namespace

std::vector<ModeSwitch> terminal_modes(const TerminfoSource& terminfo) {
  const auto capability = [&terminfo](const char* name, int parameter = 0) {
    return plain(terminfo.string(name, parameter));
  };
  const auto or_else = [](std::string text, const char* fallback) {
    return text.empty() ? std::string(fallback) : text;
  };
  std::vector<ModeSwitch> modes;
  // A terminal whose entry has no alternate screen or keypad mode sends its
  // keys in the one form it has; the xterm sequences are for switching off.
  modes.push_back({TerminalMode::alternate_screen, capability("smcup"),
                   or_else(capability("rmcup"), "\033[?1049l")});
  modes.push_back({TerminalMode::keypad_transmit, capability("smkx"),
                   or_else(capability("rmkx"), "\033[?1l\033>")});
  // Only a terminal whose entry says it reports the mouse is asked to.
  ModeSwitch mouse{TerminalMode::mouse_reports, {}, capability("XM", 0) + kEveryMouseFormOff};
  if (const std::string own = capability("XM", 1); !own.empty()) {
    mouse.on = own;
  } else if (!capability("kmous").empty()) {
    mouse.on = kMouseOn;
  }
  modes.push_back(mouse);
  modes.push_back({TerminalMode::bracketed_paste, or_else(capability("BE"), "\033[?2004h"),
                   or_else(capability("BD"), "\033[?2004l")});
  return modes;
}

std::string all_modes_off(const std::vector<ModeSwitch>& modes) {
  std::string bytes;
  for (auto it = modes.rbegin(); it != modes.rend(); ++it) bytes += it->off;
  return bytes;
}

std::string without_padding(std::string_view text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "$<") == 0) {
      std::size_t end = i + 2;
      while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.' ||
                                   text[end] == '*' || text[end] == '/')) {
        ++end;
      }
      if (end > i + 2 && end < text.size() && text[end] == '>') {
        i = end;
        continue;
      }
    }
    plain += text[i];
  }
  return plain;
}

}  // namespace vx
