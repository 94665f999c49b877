// A program run by m: its own process group and the terminal's foreground
// while it runs, the signals m ignores given back to it, and its end at a
// deadline, SIGHUP first and SIGKILL after a grace period.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "wrapper/cutoff.h"
#include "wrapper/script.h"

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

}  // namespace vx
