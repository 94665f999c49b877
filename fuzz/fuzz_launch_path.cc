// Fuzzes the way from a data file to the shell. For every entry a data file
// can hold, the launch script the menu would write must have the form the
// wrapper accepts, and the one line the wrapper hands to /bin/sh must be the
// entry's own command, followed by what was typed at the Arguments prompt
// when the entry asks for arguments: no name, drive or directory may move
// text of its own onto that line. The script written for cmd must give cmd
// every other line as plain text, the same text the wrapper reads.
//
// Input: three choice bytes, the typed text, then the data file.
//   byte 0  bit 0: reset highlight; bits 1-2: which menu folder; bits 4-7:
//           the menu position written for the Exit to Dos and Screen Saver
//   byte 1  their entry position, taken modulo 17 as -1 to 15
//   byte 2  length of the typed text, modulo 64 (the prompt takes 63)
//   then that many bytes, each made a printable character as the line
//   editor only accepts those; the rest is the data file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "protocol/launch_protocol.h"
#include "store/codec.h"
#include "types/records.h"
#include "wrapper/script.h"

namespace {

constexpr std::size_t kChoiceBytes = 3;
constexpr std::size_t kTypedMax = 63;

// Folders the menu may run in, as the script names them.
const char* const kFolders[] = {"", "home\\ann\\menu", "tmp\\velmarix fuzz", "opt\\m.x\\%PATH%"};

std::vector<std::string> blank_separated_words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// Reads the kiosk form of typed arguments the way /bin/sh would: outside
// single quotes only the separating blank and the escaped quote \' may
// appear, so nothing is expanded or starts another command. Fails (returns
// false) on anything else; gives the words the shell would pass.
bool shell_words_of_quoted(const std::string& quoted, std::vector<std::string>& words) {
  words.clear();
  std::string word;
  bool in_word = false;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    const char c = quoted[i];
    if (c == ' ') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else if (c == '\'') {
      const std::size_t close = quoted.find('\'', i + 1);
      if (close == std::string::npos) return false;
      word += quoted.substr(i + 1, close - i - 1);
      in_word = true;
      i = close;
    } else if (c == '\\' && i + 1 < quoted.size() && quoted[i + 1] == '\'') {
      word += '\'';
      in_word = true;
      ++i;
    } else {
      return false;
    }
  }
  if (in_word) words.push_back(word);
  return true;
}

// Reads a batch line the way cmd does, for a line meant as text: first a
// doubled percent sign gives one, then a caret makes the next character
// plain. Fails (returns false) where cmd would act on a character: a lone
// percent sign, a special character standing on its own, a caret at the end.
// Gives the text cmd is left with.
bool cmd_reading(const std::string& line, std::string& text) {
  std::string expanded;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '%') {
      if (i + 1 == line.size() || line[i + 1] != '%') return false;
      ++i;
    }
    expanded += line[i];
  }
  text.clear();
  for (std::size_t i = 0; i < expanded.size(); ++i) {
    const char c = expanded[i];
    if (c == '^') {
      if (i + 1 == expanded.size()) return false;
      text += expanded[++i];
    } else if (std::string("&|<>()\"").find(c) != std::string::npos) {
      return false;
    } else {
      text += c;
    }
  }
  return true;
}

void check_entry(const vx::ProgramEntry& entry, const std::string& typed,
                 const vx::MenuLocation& here, bool reset, std::int8_t menu, std::int8_t item) {
  if (!vx::launchable(entry)) {
    // Refused entries are never written; building their script must still
    // be safe for the menu's own checks.
    vx::launch_script_bytes(entry, typed, here, reset, menu, item);
    return;
  }
  const std::string quoted = vx::quote_arguments(typed);
  for (const std::string* arguments : {&typed, &quoted}) {
    const vx::Bytes bytes = vx::launch_script_bytes(entry, *arguments, here, reset, menu, item);
    const std::string text(bytes.begin(), bytes.end());
    const std::vector<std::string> lines = vx::split_script(text);
    FUZZ_CHECK(vx::first_misfit_line(lines) == 0);
    FUZZ_CHECK(lines.size() >= static_cast<std::size_t>(vx::kCommandLineNumber));

    std::string command = entry.execute;
    if (vx::flag_yes(entry.arguments)) command += " " + *arguments;
    FUZZ_CHECK(lines[vx::kCommandLineNumber - 1] == command);
    // The lines around it carry the entry's fields where the wrapper reads them.
    FUZZ_CHECK(lines[2] == std::string("echo Loading ") + entry.name + " . . .");
    FUZZ_CHECK(lines[3] == std::string(entry.drive) + ":");
    FUZZ_CHECK(lines[4] == std::string("cd \\") + entry.directory);

    // The wrapper's own reading: one line for the shell, the same one.
    const std::vector<vx::ScriptLine> parsed = vx::parse_script(text);
    int commands = 0;
    for (const vx::ScriptLine& line : parsed) {
      if (line.kind != vx::LineKind::command) continue;
      ++commands;
      FUZZ_CHECK(line.text == command);
    }
    FUZZ_CHECK(commands == 1);
  }
  std::vector<std::string> words;
  FUZZ_CHECK(shell_words_of_quoted(quoted, words));
  FUZZ_CHECK(words == blank_separated_words(typed));

  // cmd: the same lines, the command line as it is and every other one as
  // text that cmd reads back to the wrapper's line.
  const vx::Bytes wrapper_bytes = vx::launch_script_bytes(entry, typed, here, reset, menu, item);
  const vx::Bytes cmd_bytes =
      vx::launch_script_bytes(entry, typed, here, reset, menu, item, vx::ScriptReader::cmd);
  const std::vector<std::string> wrapper_lines =
      vx::split_script(std::string(wrapper_bytes.begin(), wrapper_bytes.end()));
  const std::vector<std::string> cmd_lines =
      vx::split_script(std::string(cmd_bytes.begin(), cmd_bytes.end()));
  FUZZ_CHECK(cmd_lines.size() == wrapper_lines.size());
  for (std::size_t i = 0; i < cmd_lines.size(); ++i) {
    if (i == static_cast<std::size_t>(vx::kCommandLineNumber - 1)) {
      FUZZ_CHECK(cmd_lines[i] == wrapper_lines[i]);
      continue;
    }
    std::string text;
    FUZZ_CHECK(cmd_reading(cmd_lines[i], text));
    FUZZ_CHECK(text == wrapper_lines[i]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kChoiceBytes) return 0;
  const bool reset = data[0] & 1;
  const vx::MenuLocation here{'c', kFolders[(data[0] >> 1) & 3]};
  const auto chosen_menu = static_cast<std::int8_t>(data[0] >> 4);
  const auto chosen_item = static_cast<std::int8_t>(data[1] % 17 - 1);
  std::size_t typed_size = data[2] % (kTypedMax + 1);
  if (typed_size > size - kChoiceBytes) typed_size = size - kChoiceBytes;
  std::string typed;
  for (std::size_t i = 0; i < typed_size; ++i) {
    typed += static_cast<char>(0x20 + data[kChoiceBytes + i] % 95);
  }
  const std::size_t file_start = kChoiceBytes + typed_size;
  const vx::Bytes file(data + file_start, data + size);

  vx::MenuStore store = vx::default_store(vx::kColourDefaults);
  vx::decode_store(store, vx::collapse_newlines(file));

  for (int m = 0; m < store.menu_count; ++m) {
    for (int k = 0; k < store.menus[m].item_count; ++k) {
      check_entry(store.items[m][k], typed, here, reset, static_cast<std::int8_t>(m),
                  static_cast<std::int8_t>(k));
    }
  }
  check_entry(store.exit_entry, typed, here, reset, chosen_menu, chosen_item);
  check_entry(store.saver_entry, typed, here, reset, chosen_menu, chosen_item);
  return 0;
}
