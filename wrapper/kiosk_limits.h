// m's side of a kiosk session's limits (protocol/session_limits.h), from
// /etc/velmarix.conf: the idle logout and the session limit, counted from
// m's start on a clock that the caller gives. m tells each menu what is
// left, takes back the idle time that a menu leaves to the screen saver it
// launched, and limits each launch script: a program by the session's end,
// a screen saver by the idle time too, a wait for a key by both.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "protocol/session_limits.h"
#include "wrapper/cutoff.h"

namespace vx {

// How long after the session's end m ends a menu that has not ended itself
// (one held in a wait that no limit reaches, such as the one for a larger
// terminal).
constexpr std::chrono::seconds kMenuSlack{5};

class KioskLimits {
 public:
  // The limits of a session that starts now; zero for none.
  KioskLimits(std::chrono::seconds idle_logout, std::chrono::seconds session_limit,
              SteadyClock clock);

  bool any() const { return limits_.any(); }

  // The variables of session_limits.h for a menu that starts now; none
  // without limits.
  std::vector<std::pair<std::string, std::string>> menu_variables() const;
  // The limits on a menu that starts now: the session's end, and
  // kMenuSlack more.
  RunLimits menu_limits() const;
  // A menu has ended and left its idle report: the idle time left counts
  // from now. A report that is no report changes nothing.
  void menu_reported(const std::string& report);
  // The limits on a launch script. Every program ends with the session; a
  // screen saver (`saver`) uses up the idle time that the menu left, its
  // wait for a key after it too; after any other program a wait for a key
  // has the whole idle time, counted from its start.
  RunLimits script_limits(bool saver) const;
  // The limits on a wait of m's own for a key: the idle time that is left,
  // and the session's end.
  RunLimits wait_limits() const;
  // Someone is there (a program returned, a key was pressed): the idle time
  // starts again.
  void activity();
  // The limit reached now, or none.
  LimitReached reached() const;

  // What m says when the limit ended the session.
  std::string end_message(LimitReached limit) const;

 private:
  MonotonicTime now() const { return monotonic(clock_()); }
  // The earlier of the session's end and, when `with_idle`, the idle time's
  // end, and which it is.
  RunLimits ending_at(bool with_idle) const;

  SteadyClock clock_;
  SessionLimits limits_;
};

// A length in words: "1 second", "90 seconds", "10 minutes", "2 hours".
std::string duration_words(std::chrono::seconds length);

}  // namespace vx
