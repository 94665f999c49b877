// The launch-script interpreter of the wrapper `m`. The menu writes
// "batch.bat" in a fixed form: lines joined by CR LF, the sixth being the
// entry's command line and every other line one of a few command-interpreter
// forms (echo off, cls, echo, a drive change, cd, pause, and the call of "m"
// that brings the menu back). Those forms are carried out here, never by a
// shell, so a name or directory typed into the menu cannot run a command;
// only the sixth line goes to /bin/sh.
//
// Everything that touches the process or the terminal goes through `System`,
// so the interpreter runs the same in tests as in the program.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "protocol/launch_protocol.h"
#include "wrapper/command_end.h"
#include "wrapper/environment.h"

namespace vx {

enum class LineKind {
  nothing,       // empty, "@echo off", "echo on" and the like
  clear_screen,  // "cls"
  print,         // "echo TEXT": `text` is TEXT
  select_drive,  // "X:": `drive` is the lower-case letter
  change_dir,    // "cd PATH": `text` is PATH, `drive` set when PATH names one
  pause,         // "pause"
  call_menu,     // "m ARGS": `arguments` are the blank-separated words
  command,       // the entry's command line: `text`, for /bin/sh
  unknown,       // anything else; reported, never run
};

struct ScriptLine {
  LineKind kind = LineKind::nothing;
  std::string text;
  char drive = '\0';
  std::vector<std::string> arguments;
};

// Classifies one line. The command line is known by its position alone.
// A drive line is any character and a colon; ":" alone (an entry with an
// empty drive field) is nothing.
ScriptLine parse_line(const std::string& line, bool is_command_line);
std::vector<ScriptLine> parse_script(const std::string& bytes);

// The effects the interpreter needs.
class System {
 public:
  virtual ~System() = default;
  // Runs the command line with /bin/sh -c in the current directory.
  virtual CommandEnd run_command(const std::string& command_line) = 0;
  virtual bool change_directory(const std::string& path) = 0;
  virtual void clear_screen() = 0;
  // Shows text that may come from the script: every byte is shown as a
  // character, none is sent to the terminal as a control.
  virtual void print(const std::string& text) = 0;
  // The same, then a line break.
  virtual void print_line(const std::string& text) = 0;
  // Waits for one key; false when none can come (input closed, or m is
  // being ended, or a limit of the session was reached).
  virtual bool wait_key() = 0;
  // Whether a limit of the session has cut a program or a wait short: the
  // script goes no further.
  virtual bool limit_reached() const { return false; }
};

// The host folder that is the root of a drive, given its lower-case letter.
using DriveRoots = std::function<std::string(char)>;

// Drive roots from the environment: VELMARIX_DRIVE_X (upper-case letter)
// names the root of drive X; every drive without one maps to "/".
DriveRoots environment_drive_roots(Getenv getenv);

struct ScriptOutcome {
  bool call_menu = false;              // the script called "m"
  std::vector<std::string> positions;  // the words after "m"
  int status = 0;                      // of the command line; 1 when it was not run
  bool command_refused = false;        // a drive or folder before it could not be entered
  CommandEnd command_end;              // how the command line ended, when it ran
};

// Carries out a script the way a DOS command interpreter would, with one
// current directory per drive. A call of "m" ends the script, as a batch
// file that starts another one never comes back; so does a limit of the
// session, once it has cut a program or a wait short.
//
// Unlike DOS, a drive or folder that cannot be entered before the command
// line keeps the command from running, since it would run somewhere the
// entry never meant. A command that is refused or fails, in an entry that
// does not pause, is reported and waits for a key, so the menu never paints
// over it unseen.
class ScriptInterpreter {
 public:
  // `start_directory` is the absolute working directory when the script
  // starts; the current drive is C, and when that folder lies below C's root
  // it is C's current directory.
  ScriptInterpreter(System& system, DriveRoots roots, const std::string& start_directory);

  ScriptOutcome run(const std::vector<ScriptLine>& lines);

  // The host path of a drive's current directory.
  std::string host_path(char drive) const;

 private:
  using Components = std::vector<std::string>;

  std::string root_of(char drive) const;
  std::string host_path(char drive, const Components& components) const;
  // Each reports its own failure, `consequence` appended to the message;
  // false when it failed.
  bool select_drive(char drive, const std::string& consequence);
  bool change_dir(const ScriptLine& line, const std::string& consequence);
  void press_any_key();

  System& system_;
  DriveRoots roots_;
  char current_drive_ = 'c';
  std::map<char, Components> directories_;
};

}  // namespace vx
