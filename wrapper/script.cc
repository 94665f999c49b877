// Carrying out the launch script.
#include "wrapper/script.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace vx {

namespace {

// Only space and tab count as blanks, so any other control character left in a line stays part of
// its word or text.
bool is_blank(char c) {
  return c == ' ' || c == '\t';
}
bool is_separator(char c) {
  return c == '\\' || c == '/';
}

// The cast matters because std::tolower is undefined for a negative char other than EOF, and bytes
// above 127 are negative where char is signed.
char lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string lower(std::string text) {
  for (char& c : text) c = lower(c);
  return text;
}

// Plain ASCII ranges, so the answer does not depend on the locale and a byte of a multi-byte
// character never passes for a drive letter.
bool is_letter(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

std::string trim(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && is_blank(text[begin])) ++begin;
  while (end > begin && is_blank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// The non-empty pieces of text between the characters that split it.
template <typename IsSplit>
std::vector<std::string> split(const std::string& text, IsSplit is_split) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : text) {
    if (is_split(c)) {
      // Runs of separators, and those at either end, add no empty piece: "a//b/" gives "a" and
      // "b".
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

std::vector<std::string> words(const std::string& text) {
  return split(text, is_blank);
}

// A leading separator leaves no trace in the result, so a caller that must tell "\UTIL" from
// "UTIL" has to look at the first character itself, as change_dir does.
std::vector<std::string> path_parts(const std::string& path) {
  return split(path, is_separator);
}

}  // namespace

ScriptLine parse_line(const std::string& raw, bool is_command_line) {
  ScriptLine out;
  // Position is tested before any form, so an entry whose command is "echo hi" or "m" still goes
  // out as a command, with its text untouched.
  if (is_command_line) {
    out.kind = LineKind::command;
    out.text = raw;
    return out;
  }
  std::size_t i = 0;
  while (i < raw.size() && is_blank(raw[i])) ++i;
  if (i < raw.size() && raw[i] == '@') ++i;
  while (i < raw.size() && is_blank(raw[i])) ++i;
  const std::string rest = raw.substr(i);
  const std::string trimmed = trim(rest);
  if (trimmed.empty()) return out;

  // An entry with an empty drive field stays on the current drive.
  if (trimmed == ":") return out;
  // The character before the colon is not checked here: "1:" becomes a drive change too, and
  // select_drive then refuses it with a message.
  if (trimmed.size() == 2 && trimmed[1] == ':') {
    out.kind = LineKind::select_drive;
    out.drive = lower(trimmed[0]);
    return out;
  }

  // The command word ends where a blank, a path separator or a dot begins,
  // so "cd\UTIL" and "echo." read as they would at a DOS prompt.
  std::size_t w = 0;
  while (w < rest.size() && !is_blank(rest[w]) && !is_separator(rest[w]) && rest[w] != '.') ++w;
  // For "cd\UTIL" the scan stops at w = 2, which leaves the word "cd" and the rest "\UTIL"; "cd.."
  // splits into "cd" and ".." the same way.
  const std::string word = lower(rest.substr(0, w));
  const std::string after = rest.substr(w);
  const std::string argument = trim(after);

  if (word == "echo") {
    std::string lowered = lower(argument);
    if (lowered == "off" || lowered == "on") return out;
    out.kind = LineKind::print;
    // One separator follows the word; everything after it is printed as is.
    if (!after.empty() && (is_blank(after[0]) || after[0] == '.')) out.text = after.substr(1);
    return out;
  }
  // With an argument, "cls" matches no form and ends up as unknown.
  if (word == "cls" && argument.empty()) {
    out.kind = LineKind::clear_screen;
    return out;
  }
  if (word == "pause") {
    out.kind = LineKind::pause;
    return out;
  }
  if (word == "cd" || word == "chdir") {
    out.kind = LineKind::change_dir;
    out.text = argument;
    // "cd D:\GAMES" gives drive 'd' and text "\GAMES". Without a letter and colon the drive stays
    // '\0', which change_dir reads as the current drive.
    if (out.text.size() >= 2 && is_letter(out.text[0]) && out.text[1] == ':') {
      out.drive = lower(out.text[0]);
      out.text = out.text.substr(2);
    }
    return out;
  }
  // Only a blank or the end of the line may follow "m", so "m.exe" or "m/x" is reported as unknown
  // instead of ending the script.
  if (word == "m" && (after.empty() || is_blank(after[0]))) {
    out.kind = LineKind::call_menu;
    out.arguments = words(after);
    return out;
  }
  out.kind = LineKind::unknown;
  out.text = raw;
  return out;
}

std::vector<ScriptLine> parse_script(const std::string& bytes) {
  std::vector<ScriptLine> lines;
  std::vector<std::string> texts = split_script(bytes);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // The index counts from 0 and kCommandLineNumber from 1, hence the + 1.
    lines.push_back(parse_line(texts[i], i + 1 == kCommandLineNumber));
  }
  return lines;
}

// The lookup happens on each call of the returned function, not once here. Drive 'd' reads
// VELMARIX_DRIVE_D, and an empty value counts as not set.
DriveRoots environment_drive_roots(Getenv getenv) {
  return [getenv = std::move(getenv)](char drive) -> std::string {
    std::string name = "VELMARIX_DRIVE_";
    name += static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
    const char* value = getenv(name.c_str());
    return value != nullptr && value[0] != '\0' ? std::string(value) : std::string("/");
  };
}

ScriptInterpreter::ScriptInterpreter(System& system, DriveRoots roots,
                                     const std::string& start_directory)
    : system_(system), roots_(std::move(roots)) {
  // With root "/srv/c", a start in "/srv/c/games" is stored as {"games"}. The slash added in the
  // comparison keeps "/srv/cold" from matching. A start outside the root stores nothing, so C then
  // stands at its root.
  const std::string root = root_of('c');
  if (root.empty()) {
    directories_['c'] = path_parts(start_directory);
  } else if (start_directory == root ||
             start_directory.compare(0, root.size() + 1, root + "/") == 0) {
    directories_['c'] = path_parts(start_directory.substr(root.size()));
  }
}

// The root without trailing slashes, so "/" becomes "".
std::string ScriptInterpreter::root_of(char drive) const {
  // An empty root is the host's root, like "/".
  std::string root = roots_ ? roots_(drive) : std::string();
  while (!root.empty() && root.back() == '/') root.pop_back();
  return root;
}

std::string ScriptInterpreter::host_path(char drive, const Components& components) const {
  std::string path = root_of(drive);
  for (const std::string& part : components) path += "/" + part;
  // The path is empty only when the root is "/" and there are no components.
  return path.empty() ? std::string("/") : path;
}

// A drive with no entry yet stands at its root.
std::string ScriptInterpreter::host_path(char drive) const {
  auto found = directories_.find(drive);
  return host_path(drive, found == directories_.end() ? Components() : found->second);
}

bool ScriptInterpreter::select_drive(char drive, const std::string& consequence) {
  std::string message = "Invalid drive: ";
  message += static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
  message += ":";
  if (!is_letter(drive)) {
    system_.print_line(message + consequence);
    return false;
  }
  // A drive change goes to that drive's current directory.
  std::string path = host_path(drive);
  if (system_.change_directory(path)) {
    // Set only after the folder was entered, so a failed change leaves both the current drive and
    // the process where they were.
    current_drive_ = drive;
    return true;
  }
  system_.print_line(message + " (" + path + ")" + consequence);
  return false;
}

// The new directory is worked out on a copy of the drive's components, tried with the system, and
// stored only if that succeeds; a failed "cd" therefore leaves directories_ as it was.
bool ScriptInterpreter::change_dir(const ScriptLine& line, const std::string& consequence) {
  char drive = line.drive != '\0' ? line.drive : current_drive_;
  if (line.text.empty()) {
    // A bare "cd" shows where the drive stands.
    system_.print_line(host_path(drive));
    return true;
  }
  Components components;
  // A relative path starts from the drive's own directory, a leading separator from its root. From
  // {"GAMES"}, "..\UTIL" gives {"UTIL"} and "\A\B" gives {"A", "B"}.
  if (!is_separator(line.text[0])) {
    auto found = directories_.find(drive);
    if (found != directories_.end()) components = found->second;
  }
  for (const std::string& part : path_parts(line.text)) {
    if (part == ".") continue;
    if (part == "..") {
      // At the drive's root ".." drops nothing, so the result stays below that root by name.
      if (!components.empty()) components.pop_back();
      continue;
    }
    components.push_back(part);
  }
  std::string path = host_path(drive, components);
  if (!system_.change_directory(path)) {
    system_.print_line("Invalid directory: " + line.text + " (" + path + ")" + consequence);
    return false;
  }
  directories_[drive] = components;
  // Another drive's directory changes without leaving the current one.
  if (drive != current_drive_) system_.change_directory(host_path(current_drive_));
  return true;
}

// The result of wait_key is ignored: when no key can come the script simply goes on, unless run
// finds that a limit was reached.
void ScriptInterpreter::press_any_key() {
  system_.print("Press any key to continue . . .");
  system_.wait_key();
  system_.print_line("");
}

ScriptOutcome ScriptInterpreter::run(const std::vector<ScriptLine>& lines) {
  ScriptOutcome outcome;
  // Without a command line this ends at lines.size(), and before_command below is then false for
  // every line.
  std::size_t command_at = 0;
  while (command_at < lines.size() && lines[command_at].kind != LineKind::command) ++command_at;
  // Until the command line, a drive or folder that cannot be entered keeps
  // the command from running; the lines after it still bring the menu back.
  bool in_place = true;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const ScriptLine& line = lines[i];
    const bool before_command = i < command_at && command_at < lines.size();
    const std::string consequence = before_command ? "; the command was not run." : "";
    // A pause right after the command already holds the screen, so the waits below are left out to
    // avoid asking for a key twice.
    const bool pause_follows = i + 1 < lines.size() && lines[i + 1].kind == LineKind::pause;
    switch (line.kind) {
      case LineKind::nothing:
        break;
      case LineKind::clear_screen:
        system_.clear_screen();
        break;
      case LineKind::print:
        system_.print_line(line.text);
        break;
      case LineKind::select_drive:
        // Once cleared, in_place is never set again: a later "cd" that succeeds does not bring the
        // command back.
        if (!select_drive(line.drive, consequence) && before_command) in_place = false;
        break;
      case LineKind::change_dir:
        if (!change_dir(line, consequence) && before_command) in_place = false;
        break;
      case LineKind::pause:
        press_any_key();
        break;
      case LineKind::call_menu:
        outcome.call_menu = true;
        outcome.positions = line.arguments;
        // Lines after the call are dropped, while the status of a command that ran earlier goes
        // back with the outcome.
        return outcome;
      case LineKind::command: {
        // The trimmed copy serves only the tests for "cls" and for an empty line; run_command gets
        // the text as written. An empty command runs nothing and leaves status at 0.
        std::string command = trim(line.text);
        // Tested first, so even "cls" is refused here. The reason was already printed by
        // select_drive or change_dir, which leaves only the wait for a key.
        if (!in_place) {
          outcome.command_refused = true;
          outcome.status = 1;
          if (!pause_follows) press_any_key();
        } else if (lower(command) == "cls") {
          // The built-in Exit to Dos and Screen Saver entries only clear.
          system_.clear_screen();
        } else if (!command.empty()) {
          outcome.command_end = system_.run_command(line.text);
          outcome.status = outcome.command_end.shell_status();
          const std::string message = end_message("the command", outcome.command_end);
          if (!message.empty() && !pause_follows && !system_.limit_reached()) {
            system_.print_line(message);
            press_any_key();
          }
        }
        break;
      }
      case LineKind::unknown:
        system_.print_line("m: skipped a line that is not part of a launch script: " + line.text);
        break;
    }
    // Checked after each line, so a limit hit in a command or a wait also skips the call of "m",
    // and call_menu stays false.
    if (system_.limit_reached()) return outcome;
  }
  return outcome;
}

}  // namespace vx
