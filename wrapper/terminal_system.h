// The interpreter's effects on the real process and terminal.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "types/codepage.h"
#include "wrapper/child_process.h"
#include "wrapper/cutoff.h"
#include "wrapper/script.h"
#include "wrapper/terminal_state.h"

namespace vx {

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
