// The terminal modes the menu switches on, and how each is switched off
// again. The menu switches them on and off itself; m switches every one off
// after a menu that died where it could not (SIGKILL, a crash), so that the
// user's shell never gets mouse reports or keypad sequences for keys. Both
// take the strings from this one list.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// The terminal's terminfo entry, as much of it as the list needs.
class TerminfoSource {
 public:
  virtual ~TerminfoSource() = default;
  // The string capability `name` with `parameter` worked in where it takes
  // one, its padding left in; nothing when the entry lacks it.
  virtual std::optional<std::string> string(const char* name, int parameter) const = 0;
};

// The entry that setupterm has loaded, read through libtinfo
// (terminal_modes_posix.cc): the menu's modes and those m switches off come
// from the same entry the same way.
class LoadedTerminfo : public TerminfoSource {
 public:
  std::optional<std::string> string(const char* name, int parameter) const override;
};

enum class TerminalMode {
  alternate_screen,  // the program's own screen, the shell's kept aside
  keypad_transmit,   // cursor and keypad keys in the form terminfo lists
  mouse_reports,     // clicks and the wheel reported as input
  bracketed_paste,   // pasted text framed, so it is never taken for keys
};

struct ModeSwitch {
  TerminalMode mode;
  // Empty when the menu leaves the mode alone on this terminal.
  std::string on;
  // Never empty: m sends it whether or not the menu got to switch the mode on.
  std::string off;
};

// The modes in the order the menu switches them on. Each string comes from
// the terminal's own capability where its entry has one, else it is the
// xterm sequence, which terminals that lack the mode ignore. The mouse off
// switches every form of xterm mouse tracking off, not only the one the menu
// asked for, since another program may have left one behind.
std::vector<ModeSwitch> terminal_modes(const TerminfoSource& terminfo);

// Every mode off, in the reverse order of switching on.
std::string all_modes_off(const std::vector<ModeSwitch>& modes);

// A terminfo string without its padding ($<5>, $<2*/>): only slow hardware
// terminals need the delays, and nothing here times the bytes it sends.
std::string without_padding(std::string_view text);

}  // namespace vx
