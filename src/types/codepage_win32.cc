// The console's character set on Windows.
#include <windows.h>

#include "types/codepage.h"

namespace vx {

// What counts is the code page that the console shows text in, not the
// program's locale.
bool locale_is_utf8() {
  return ::GetConsoleOutputCP() == CP_UTF8;
}

}  // namespace vx
