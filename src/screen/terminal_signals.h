// Giving the terminal back when a fatal signal ends the program. Included
// only by src/screen/terminal_*.cc.
#pragma once

#include <signal.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace vx::terminal_detail {

// The signals that end the program with the terminal given back first.
inline constexpr std::array<int, 4> kFatalSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

sigset_t fatal_signal_set();

// A terminfo string without its padding ($<5>, $<2*/>).
std::string without_padding(std::string_view text);

// Saves the modes of the terminal on fd, as they are before curses changes
// them, and handles each fatal signal that whoever started the program has
// not ignored (an ignored one stays ignored). Call before curses starts, so
// that curses keeps its own handlers out of the way.
void catch_fatal_signals(int fd);

// Works out, from the current terminal's terminfo entry, the bytes that take
// the terminal out of the program's screen; lines is the terminal's height,
// for putting the cursor on the bottom line, and mouse whether the terminal
// reports the mouse, which it must stop doing. Call once curses has started,
// and again when either changes. Until the first call a fatal signal puts
// back the saved modes only.
void prepare_signal_reset(int lines, bool mouse);

// Puts back the handlers catch_fatal_signals replaced; from here on a fatal
// signal leaves the terminal alone.
void release_fatal_signals();

}  // namespace vx::terminal_detail
