// The Windows wrapper: its exact lines for the colour and the monochrome
// display, and a program path whose percent signs cmd would otherwise expand.
#include "protocol/batch_wrapper.h"

#include <gtest/gtest.h>

#include <string>

namespace vx {
namespace {

std::string wrapper_text(const std::string& program, bool mono) {
  const Bytes bytes = batch_wrapper_bytes(program, mono);
  return std::string(bytes.begin(), bytes.end());
}

TEST(BatchWrapper, StartsTheMenuBetweenDeletingAndRunningTheScript) {
  struct Case {
    std::string program;
    bool mono;
    std::string expected;
  };
  const Case cases[] = {
      {"C:\\Program Files\\velmarix\\velmarix.exe", false,
       "@echo off\r\n"
       "cd /d \"%~dp0\"\r\n"
       "if exist batch.bat del batch.bat\r\n"
       "\"C:\\Program Files\\velmarix\\velmarix.exe\" \xFE %1 %2\r\n"
       "if not errorlevel 1 if exist batch.bat batch.bat\r\n"},
      {"D:\\VX\\VELMARIX.EXE", true,
       "@echo off\r\n"
       "cd /d \"%~dp0\"\r\n"
       "if exist batch.bat del batch.bat\r\n"
       "\"D:\\VX\\VELMARIX.EXE\" \xFD %1 %2\r\n"
       "if not errorlevel 1 if exist batch.bat batch.bat\r\n"},
      // A folder named like a variable stays a name.
      {"C:\\50%\\%PATH%\\velmarix.exe", false,
       "@echo off\r\n"
       "cd /d \"%~dp0\"\r\n"
       "if exist batch.bat del batch.bat\r\n"
       "\"C:\\50%%\\%%PATH%%\\velmarix.exe\" \xFE %1 %2\r\n"
       "if not errorlevel 1 if exist batch.bat batch.bat\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wrapper_text(c.program, c.mono), c.expected) << c.program;
  }
}

}  // namespace
}  // namespace vx
