// The Windows wrapper's lines.
#include "protocol/batch_wrapper.h"

#include "protocol/launch_protocol.h"

namespace vx {

namespace {

// cmd expands %NAME% and %1 in a batch line, also inside quotes; a path
// keeps its percent signs as %%.
std::string batch_literal(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

}  // namespace

Bytes batch_wrapper_bytes(const std::string& menu_program, bool mono) {
  // Each piece is appended in place: GCC 12 at -O3 reports a false overlap
  // (-Wrestrict) for a literal + std::string.
  const std::string script = kLaunchScriptName;
  std::string text = "@echo off\r\n";
  // The data file and the launch script are found in the batch file's own
  // folder, wherever it was started from; %~dp0 is that folder.
  text += "cd /d \"%~dp0\"\r\n";
  text += "if exist ";
  text += script;
  text += " del ";
  text += script;
  text += "\r\n\"";
  text += batch_literal(menu_program);
  text += "\" ";
  text += static_cast<char>(mono ? kMonoMarker : kColourMarker);
  text += " %1 %2\r\n";
  // "if not errorlevel 1" holds for status 0 alone.
  text += "if not errorlevel 1 if exist ";
  text += script;
  text += ' ';
  text += script;
  text += "\r\n";
  return Bytes(text.begin(), text.end());
}

}  // namespace vx
