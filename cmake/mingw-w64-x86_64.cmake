# Cross-building for the Windows console with mingw-w64 (Debian:
# g++-mingw-w64-x86-64-posix). The programs are linked statically, so the two
# .exe files are all that a Windows machine needs; wine64 runs the tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VELMARIX_MINGW_PREFIX x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${VELMARIX_MINGW_PREFIX}-gcc-posix ${VELMARIX_MINGW_PREFIX}-gcc)
find_program(CMAKE_CXX_COMPILER NAMES ${VELMARIX_MINGW_PREFIX}-g++-posix ${VELMARIX_MINGW_PREFIX}-g++)
find_program(CMAKE_RC_COMPILER NAMES ${VELMARIX_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VELMARIX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
