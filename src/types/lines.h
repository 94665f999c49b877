// Splitting a text into lines, for the text form of the menus and the
// launch script alike, and a message into lines that fit a width.
#pragma once

#include <string>
#include <vector>

namespace vx {

// The lines of a text, each without its line feed and a carriage return
// before it. A line feed at the very end is followed by an empty last line;
// an empty text has no lines.
std::vector<std::string> split_lines(const std::string& text);

// A message split at blanks into lines of at most `width` characters; a
// word longer than that stands alone on its line, whole.
std::vector<std::string> wrap_words(const std::string& text, int width);

}  // namespace vx
