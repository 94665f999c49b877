// Who runs the launch script on Windows: M.BAT hands it to cmd.
#include "launch/script_reader.h"

namespace vx {

ScriptReader script_reader() {
  return ScriptReader::cmd;
}

}  // namespace vx
