// The launch script's form, written by the menu and checked by the wrapper.
#include "protocol/launch_protocol.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "store/codec.h"
#include "types/lines.h"

namespace vx {

namespace {

constexpr const char* kCdRoot = "cd \\";
constexpr const char* kMenuCall = "m ";

bool starts_with(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}
bool ends_with(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The call of "m": bare, or with a menu and an entry position character.
bool is_menu_call(const std::string& line) {
  if (line == kMenuCall) return true;
  return line.size() == 5 && starts_with(line, kMenuCall) && line[3] == ' ' &&
         decode_position(static_cast<unsigned char>(line[2]), false) &&
         decode_position(static_cast<unsigned char>(line[4]), true);
}

bool is_menu_drive(const std::string& line) {
  return line.size() == 2 && line[0] >= 'a' && line[0] <= 'z' && line[1] == ':';
}

}  // namespace

std::optional<std::int8_t> decode_position(unsigned char character, bool entry) {
  auto index = static_cast<std::int8_t>(static_cast<std::uint8_t>(character - kPositionBase));
  if (index >= kMaxItems || index < (entry ? -1 : 0)) return std::nullopt;
  return index;
}

std::string dos_directory(const std::string& posix_path) {
  std::string path = posix_path;
  std::size_t start = path.find_first_not_of('/');
  path = start == std::string::npos ? std::string() : path.substr(start);
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string working_directory() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE || buffer.size() >= (1u << 20)) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

std::optional<MenuLocation> drive_location(const std::string& folder) {
  std::string path = folder;
  if (path.compare(0, 4, "\\\\?\\") == 0) path.erase(0, 4);
  const bool lettered = path.size() >= 2 && path[1] == ':' &&
                        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (!lettered || (path.size() > 2 && path[2] != '\\')) return std::nullopt;
  const char drive = static_cast<char>(path[0] | 0x20);
  return MenuLocation{drive, path.size() > 3 ? path.substr(3) : std::string()};
}

std::string quote_arguments(const std::string& typed) {
  std::string quoted;
  std::size_t i = 0;
  while (i < typed.size()) {
    if (typed[i] == ' ' || typed[i] == '\t') {
      ++i;
      continue;
    }
    if (!quoted.empty()) quoted += ' ';
    const std::size_t end = typed.find_first_of(" \t", i);
    const std::size_t length = (end == std::string::npos ? typed.size() : end) - i;
    quoted += single_quoted(typed.substr(i, length));
    i += length;
  }
  return quoted;
}

std::string single_quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

bool kiosk_refuses(const std::string& typed) {
  for (std::size_t i = 0; i < typed.size(); ++i) {
    const bool word_start = i == 0 || typed[i - 1] == ' ' || typed[i - 1] == '\t';
    if (word_start && (typed[i] == '-' || typed[i] == '+')) return true;
  }
  return false;
}

bool launchable(const ProgramEntry& entry) {
  for (const char* field : {entry.name, entry.drive, entry.directory, entry.execute}) {
    if (std::strpbrk(field, "\r\n") != nullptr) return false;
  }
  return true;
}

std::string cmd_text(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '%') {
      out += "%%";
      continue;
    }
    if (std::string_view("&|<>^()\"").find(c) != std::string_view::npos) out += '^';
    out += c;
  }
  return out;
}

Bytes launch_script_bytes(const ProgramEntry& entry, const std::string& arguments,
                          const MenuLocation& here, bool reset_highlight, std::int8_t menu_index,
                          std::int8_t item_index, ScriptReader reader) {
  // What cmd would take as more than text is escaped for it; m reads the
  // lines as they are.
  const auto as_text = [reader](const std::string& field) {
    return reader == ScriptReader::cmd ? cmd_text(field) : field;
  };
  // Lines are joined by a line feed here; the text-mode expansion below makes
  // every line feed CR LF, so one in a field cannot pass as a bare LF.
  std::string text = "@echo off\ncls\n";
  text += kLoadingPrefix;
  text += as_text(entry.name);
  text += kLoadingSuffix;
  text += "\n";
  text += as_text(entry.drive);
  text += ":\n";
  text += kCdRoot;
  text += as_text(entry.directory);
  text += "\n";
  text += entry.execute;
  if (flag_yes(entry.arguments)) text += " " + arguments;
  if (flag_yes(entry.pause)) text += "\npause";
  if (returns_to_menu(entry)) {
    text += "\n";
    text += as_text(std::string(1, here.drive));
    text += ":\n";
    text += kCdRoot + as_text(here.directory) + "\n" + kMenuCall;
    if (!reset_highlight) {
      text += static_cast<char>(position_character(menu_index));
      text += ' ';
      text += static_cast<char>(position_character(item_index));
    }
  }
  return expand_newlines(Bytes(text.begin(), text.end()));
}

std::vector<std::string> split_script(const std::string& bytes) {
  // A line break at the very end is followed by an empty last line, since
  // the menu writes nothing after its last line: an empty command line ends
  // a script that way, and a line feed in a field above must not pass for it.
  return split_lines(bytes);
}

int first_misfit_line(const std::vector<std::string>& lines) {
  using Check = bool (*)(const std::string&);
  // The six lines every script has; the command line is free.
  static constexpr Check kHead[] = {
      [](const std::string& l) { return l == "@echo off"; },
      [](const std::string& l) { return l == "cls"; },
      [](const std::string& l) {
        return starts_with(l, kLoadingPrefix) &&
               l.size() >=
                   std::string(kLoadingPrefix).size() + std::string(kLoadingSuffix).size() &&
               ends_with(l, kLoadingSuffix);
      },
      // The entry's drive field holds one character or none.
      [](const std::string& l) { return (l.size() == 1 || l.size() == 2) && l.back() == ':'; },
      [](const std::string& l) { return starts_with(l, kCdRoot); },
      [](const std::string&) { return true; },
  };
  static constexpr Check kReturn[] = {
      is_menu_drive,
      [](const std::string& l) { return starts_with(l, kCdRoot); },
      is_menu_call,
  };
  const int count = static_cast<int>(lines.size());
  int line = 0;
  for (Check check : kHead) {
    if (line == count || !check(lines[line])) return line + 1;
    ++line;
  }
  if (line < count && lines[line] == "pause") ++line;
  if (line == count) return 0;
  for (Check check : kReturn) {
    if (line == count || !check(lines[line])) return line + 1;
    ++line;
  }
  return line == count ? 0 : line + 1;
}

}  // namespace vx
