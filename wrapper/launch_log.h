// The record of each launch in the system log, for whoever looks after a
// shared machine or a kiosk: who started what, on which terminal, and how it
// ended.
#pragma once

#include <string>
#include <vector>

#include "protocol/gate_report.h"
#include "wrapper/script.h"

namespace vx {

// The text with every byte outside 0x20-0x7E, the backslash and the double
// quote written as \xNN, \\ and \", so that no name or command typed into the
// menu can forge a line of the log or act on the terminal of whoever reads it.
std::string log_text(const std::string& bytes);

// The entry's name as the script's loading line gives it; "" when the line
// is not there.
std::string loading_name(const std::vector<std::string>& lines);

// One launch: user, terminal, entry name, command line and its end, e.g.
// user=ann tty=/dev/pts/3 entry="Editor" command="vi notes" result="exit status 0".
std::string launch_record(const std::string& user, const std::string& terminal,
                          const std::vector<std::string>& lines, const ScriptOutcome& outcome);

// One wrong password: user, terminal, gate and its place in the row, e.g.
// user="ann" tty="/dev/pts/3" wrong_password gate="program" in_a_row=3.
std::string gate_failure_record(const std::string& user, const std::string& terminal,
                                const GateFailure& failure);

// A menu of a kiosk user's own that the kiosk passed over, e.g.
// user="kiosk" tty="/dev/tty1" own_menu_ignored
// file="/home/kiosk/.local/share/velmarix/velmarix.dat".
std::string ignored_menu_record(const std::string& user, const std::string& terminal,
                                const std::string& data_file);

// Sends records to syslog as "m" (facility user; priority info for a
// launch, notice for a wrong password). Without a log daemon syslog drops
// them, which is all m wants then.
class LaunchLog {
 public:
  explicit LaunchLog(bool enabled);
  void record(const std::vector<std::string>& lines, const ScriptOutcome& outcome) const;
  void record(const GateFailure& failure) const;
  // Priority warning: someone made a menu where the kiosk user can write.
  void record_ignored_menu(const std::string& data_file) const;

 private:
  bool enabled_;
  std::string user_;
  std::string terminal_;
};

}  // namespace vx
