// Splitting a text into lines, for the text form of the menus and the
// launch script alike.
#pragma once

#include <string>
#include <vector>

namespace vx {

// The lines of a text, each without its line feed and a carriage return
// before it. A line feed at the very end is followed by an empty last line;
// an empty text has no lines.
std::vector<std::string> split_lines(const std::string& text);

}  // namespace vx
