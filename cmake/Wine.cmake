# Running the Windows build here: wine64 starts the cross-built programs, so
# ctest runs the Windows unit tests and the end-to-end scripts run M.BAT
# under wine's cmd. The wine prefix (wine's own C: drive and registry) lives
# in the build folder, made once by the target `wineprefix`, so the build
# never touches the user's ~/.wine and a fresh clone starts clean.
# `wine-run` in the build folder runs a Windows program or command in it.
if(NOT WIN32 OR NOT CMAKE_CROSSCOMPILING)
  return()
endif()
find_program(VELMARIX_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(NOT VELMARIX_WINE64)
  message(STATUS "wine64 not found: the Windows programs are built but not run")
  return()
endif()
set(VELMARIX_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(VELMARIX_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
file(WRITE ${VELMARIX_WINE_RUN}
  "#!/bin/sh\n"
  "# Runs a Windows program of this build under wine, in the build's own prefix.\n"
  "WINEPREFIX='${VELMARIX_WINEPREFIX}' WINEDEBUG=\${WINEDEBUG:--all} WINEDLLOVERRIDES='mscoree,mshtml='\n"
  "export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES\n"
  "exec '${VELMARIX_WINE64}' \"$@\"\n")
file(CHMOD ${VELMARIX_WINE_RUN} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMARIX_WINE_RUN})
# Made once, before any test runs, so that no two tests set it up at once.
add_custom_command(OUTPUT ${VELMARIX_WINEPREFIX}/system.reg
  COMMAND ${VELMARIX_WINE_RUN} cmd /c exit
  COMMENT "Making the wine prefix of this build")
add_custom_target(wineprefix ALL DEPENDS ${VELMARIX_WINEPREFIX}/system.reg)
