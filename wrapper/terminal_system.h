// The interpreter's effects on the real process and terminal.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "types/codepage.h"
#include "wrapper/cutoff.h"
#include "wrapper/script.h"
#include "wrapper/terminal_state.h"

namespace vx {

struct ChildSetup {
  // Set in the program's environment only, not in m's.
  std::vector<std::pair<std::string, std::string>> environment;
  // A program that stops (Ctrl-Z) is continued at once, since nothing but m
  // could continue it and m would wait for ever.
  bool continue_stopped = false;
  // The program runs in a process group of its own, the terminal's
  // foreground while it runs: Ctrl-C, Ctrl-\ and Ctrl-Z reach it and its
  // children, never m, nor does a signal that it sends to its own group.
  // When it stops and is not continued at once, m stops too, as a job, and
  // gives the terminal back to it when it is continued.
  bool own_group = false;
  // The program gets SIGHUP when m ends, however m ends (SIGKILL too), so it
  // never outlives m. For the menu, which ends on a hang-up in order.
  bool ends_with_m = false;
  // A program still running at the deadline, on `clock`, is ended: it gets
  // SIGHUP (its group, with own_group) and, once `grace` has passed,
  // SIGKILL; the rest of its group too, if it outlives the program. None:
  // it runs as long as it likes.
  std::optional<SteadyTime> deadline;
  SteadyClock clock = steady_now;
  std::chrono::milliseconds grace = kEndGrace;
};

// Runs a program (execv on a path holding '/', else a PATH search) with the
// terminal left to it and waits for it to end. A program that could not
// start ends with status 127 (and a message on stderr). Once m has been
// asked to end, nothing more starts: the end is then that signal. A program
// ended at its deadline ends with `cut_off` set.
CommandEnd run_program(const std::string& program, const std::vector<std::string>& arguments,
                       const ChildSetup& setup = {});

class TerminalSystem : public System {
 public:
  // `utf8`: how script text is shown (see terminal_text). `kiosk`: stopped
  // programs are continued.
  TerminalSystem(TerminalState& terminal, bool utf8, bool kiosk)
      : terminal_(terminal), utf8_(utf8), kiosk_(kiosk) {}

  // Runs the line with /bin/sh -c, in a process group of its own (see
  // ChildSetup::own_group). The terminal modes are put back as they
  // were afterwards, so a program killed in raw mode leaves no mess behind;
  // one killed by a signal gets its cursor and colours reset too.
  CommandEnd run_command(const std::string& command_line) override;
  bool change_directory(const std::string& path) override;
  void clear_screen() override;
  void print(const std::string& text) override;
  void print_line(const std::string& text) override;
  // One key, without echo; Ctrl-C counts as a key here.
  bool wait_key() override;
  // The same, giving the key's first byte; nothing when no key came.
  std::optional<unsigned char> read_key();

  // The limits on what runs from now on: commands end at the deadline,
  // waits for a key there too, and at the idle limit counted from the
  // wait's start. Setting them forgets what earlier ones cut short.
  void set_limits(const RunLimits& limits) {
    limits_ = limits;
    reached_ = LimitReached::none;
  }
  // The code page of the menu folder, in which script text is shown from
  // now on; code page 437 until it is set.
  void set_code_page(CodePage page) { code_page_ = page; }

  // The limit that has cut a command or a wait short, or none.
  LimitReached reached() const { return reached_; }
  bool limit_reached() const override { return reached_ != LimitReached::none; }

 private:
  TerminalState& terminal_;
  bool utf8_;
  bool kiosk_;
  CodePage code_page_ = CodePage::cp437;
  RunLimits limits_;
  LimitReached reached_ = LimitReached::none;
};

}  // namespace vx
