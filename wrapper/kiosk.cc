// Recognising kiosk mode and its way out.
#include "wrapper/kiosk.h"

#include "protocol/launch_protocol.h"
#include "store/paths.h"

namespace vx {

bool kiosk_name(const std::string& argv0) {
  std::string name = base_name(argv0);
  if (!name.empty() && name[0] == '-') name.erase(0, 1);
  return name == "m-kiosk";
}

bool is_exit_script(const std::vector<std::string>& lines, const ProgramEntry& exit_entry) {
  constexpr std::size_t kLoadingLine = 2;
  constexpr std::size_t kCommandLine = kCommandLineNumber - 1;
  const Bytes bytes = launch_script_bytes(exit_entry, "", MenuLocation{'c', ""}, true, 0, -1);
  const std::vector<std::string> expected = split_script(std::string(bytes.begin(), bytes.end()));
  if (lines.size() <= kCommandLine || expected.size() <= kCommandLine) return false;
  if (lines[kLoadingLine] != expected[kLoadingLine]) return false;
  const std::string& command = lines[kCommandLine];
  const std::string& written = expected[kCommandLine];
  // With no arguments typed the line is the entry's command and one blank;
  // typed ones follow that blank.
  if (flag_yes(exit_entry.arguments)) return command.compare(0, written.size(), written) == 0;
  return command == written;
}

}  // namespace vx
