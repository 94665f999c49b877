// Logging launches.
#include "wrapper/launch_log.h"

#include <pwd.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "protocol/launch_protocol.h"

namespace vx {

namespace {

// Turns launches, wrong passwords and ignored menus into single lines of named fields and sends
// them to syslog. The record functions build their text from their arguments alone, while
// LaunchLog looks up the user and terminal once, when it is made, and passes them to each record.
// Text values go through this function and so through log_text, which keeps a quote inside a value
// from ending its field.
std::string quoted(const std::string& text) {
  // Appended rather than built with operator+: GCC 12 at -O3 sees a false
  // overlap in "\"" + std::string (its -Wrestrict bug 105329).
  std::string out(1, '"');
  out += log_text(text);
  out += '"';
  return out;
}

std::string result_of(const ScriptOutcome& outcome) {
  // Asked first, because a refused command never ran and has no end to report. A signal then goes
  // before the exit status.
  if (outcome.command_refused) return "not run: a drive or folder could not be entered";
  const CommandEnd& end = outcome.command_end;
  if (end.signal != 0) {
    return "signal " + std::to_string(end.signal) + " (" + signal_description(end.signal) + ")";
  }
  return "exit status " + std::to_string(end.exit_status);
}

}  // namespace

std::string log_text(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    // Without the cast a negative char would be widened for %02X: C3 would print as FFFFFFC3 and
    // be cut to \xFF.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (byte >= 0x20 && byte <= 0x7E) {
      out += c;
    } else {
      // Room for the backslash, the x, two digits and the closing null.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    }
  }
  return out;
}

std::string loading_name(const std::vector<std::string>& lines) {
  if (lines.size() < 3) return std::string();
  const std::string& line = lines[2];
  const std::size_t start = std::strlen(kLoadingPrefix);
  const std::size_t end = std::strlen(kLoadingSuffix);
  // The length test comes first so that prefix and suffix cannot share characters, which would
  // make the length given to substr below wrap around.
  if (line.size() < start + end || line.compare(0, start, kLoadingPrefix) != 0 ||
      line.compare(line.size() - end, end, kLoadingSuffix) != 0) {
    return std::string();
  }
  return line.substr(start, line.size() - start - end);
}

std::string launch_record(const std::string& user, const std::string& terminal,
                          const std::vector<std::string>& lines, const ScriptOutcome& outcome) {
  // The protocol counts lines from 1 and the vector from 0. A script too short to have the line is
  // logged with command="".
  const std::size_t command_line = kCommandLineNumber - 1;
  return "user=" + quoted(user) + " tty=" + quoted(terminal) +
         " entry=" + quoted(loading_name(lines)) +
         " command=" + quoted(lines.size() > command_line ? lines[command_line] : std::string()) +
         " result=" + quoted(result_of(outcome));
}

std::string gate_failure_record(const std::string& user, const std::string& terminal,
                                const GateFailure& failure) {
  return "user=" + quoted(user) + " tty=" + quoted(terminal) +
         " wrong_password gate=" + quoted(gate_name(failure.gate)) +
         " in_a_row=" + std::to_string(failure.in_a_row);
}

std::string ignored_menu_record(const std::string& user, const std::string& terminal,
                                const std::string& data_file) {
  return "user=" + quoted(user) + " tty=" + quoted(terminal) +
         " own_menu_ignored file=" + quoted(data_file);
}

// When logging is off nothing is looked up and both names stay empty; the record methods return
// early too. The account name is copied at once, since a later password lookup may overwrite the
// entry. An account or terminal that cannot be found gets a substitute text, so the field is never
// blank for that reason.
LaunchLog::LaunchLog(bool enabled) : enabled_(enabled) {
  if (!enabled_) return;
  const passwd* entry = ::getpwuid(::getuid());
  user_ = entry != nullptr ? entry->pw_name : "uid " + std::to_string(::getuid());
  const char* terminal = ::ttyname(STDIN_FILENO);
  terminal_ = terminal != nullptr ? terminal : "no terminal";
  ::openlog("m", LOG_PID, LOG_USER);
}

// The finished line is passed as an argument to "%s", never as the format, because log_text leaves
// a percent sign in a command as it is.
void LaunchLog::record(const std::vector<std::string>& lines, const ScriptOutcome& outcome) const {
  if (!enabled_) return;
  ::syslog(LOG_INFO, "%s", launch_record(user_, terminal_, lines, outcome).c_str());
}

void LaunchLog::record(const GateFailure& failure) const {
  if (!enabled_) return;
  ::syslog(LOG_NOTICE, "%s", gate_failure_record(user_, terminal_, failure).c_str());
}

void LaunchLog::record_ignored_menu(const std::string& data_file) const {
  if (!enabled_) return;
  ::syslog(LOG_WARNING, "%s", ignored_menu_record(user_, terminal_, data_file).c_str());
}

}  // namespace vx
