# Debian's hardening flags for the builds we ship: fortified libc calls, the
# stack protector, position-independent executables and full RELRO with
# immediate binding. They come from dpkg-buildflags where it is installed
# (so a package built here gets what Debian's own packages get), else from
# the same list written out. Debug, sanitizer and fuzzing builds go without:
# the sanitizers replace the very functions that fortification wraps.
option(VELMARIX_HARDEN "Build with Debian's hardening flags (not for Debug builds)" ON)
if(WIN32 OR NOT VELMARIX_HARDEN OR CMAKE_BUILD_TYPE STREQUAL "Debug" OR VELMARIX_SANITIZE
   OR VELMARIX_FUZZ)
  return()
endif()

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()

find_program(VELMARIX_DPKG_BUILDFLAGS dpkg-buildflags)
set(velmarix_harden_compile "")
set(velmarix_harden_link "")
if(VELMARIX_DPKG_BUILDFLAGS)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${VELMARIX_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # The build type keeps its own optimisation and debug information, and
    # the build folder's paths stay as they are.
    list(FILTER flags EXCLUDE REGEX "^-O|^-g|^-ffile-prefix-map=|^-fdebug-prefix-map=")
    if(kind STREQUAL "LDFLAGS")
      list(APPEND velmarix_harden_link ${flags})
    else()
      list(APPEND velmarix_harden_compile ${flags})
    endif()
  endforeach()
else()
  set(velmarix_harden_compile -D_FORTIFY_SOURCE=2 -fstack-protector-strong
      -fstack-clash-protection -Wformat -Werror=format-security)
  set(velmarix_harden_link -Wl,-z,relro -Wl,-z,now)
endif()
add_compile_options(${velmarix_harden_compile})
add_link_options(${velmarix_harden_link})
