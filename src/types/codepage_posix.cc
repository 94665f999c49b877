// The locale's character set on POSIX.
#include <langinfo.h>

#include <cstring>

#include "types/codepage.h"

namespace vx {

bool locale_is_utf8() {
  const char* codeset = ::nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

}  // namespace vx
