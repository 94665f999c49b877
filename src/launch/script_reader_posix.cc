// Who runs the launch script on POSIX.
#include "launch/script_reader.h"

namespace vx {

ScriptReader script_reader() {
  return ScriptReader::wrapper;
}

}  // namespace vx
