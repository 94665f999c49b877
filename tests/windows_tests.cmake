# The Windows build's tests: the unit tests whose code is the same on both
# systems, cross-built into one program that wine runs. GoogleTest is built
# from its source (Debian: libgtest-dev ships it in /usr/src/googletest)
# with the same compiler, since no Windows library of it is installed.
set(VELMARIX_GTEST_SOURCE /usr/src/googletest
    CACHE PATH "GoogleTest's source tree, for building it for Windows")
if(NOT EXISTS ${VELMARIX_GTEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest's source is needed for the Windows tests: set "
                      "VELMARIX_GTEST_SOURCE (Debian: libgtest-dev)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${VELMARIX_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Its own code is not held to our warnings.
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)

# The test files that hold no Linux-only code: the codec, the store, the
# launch script, the painter and line editor, the forms, dialogs and main
# loop on the headless backend, and the Windows console's key and cell
# mappings. The terminal, the wrapper m and the POSIX file rules (modes,
# owners, links, FIFOs) have no Windows counterpart here.
set(VELMARIX_WINDOWS_TEST_SOURCES
    accessible_test.cc
    batch_wrapper_test.cc
    clock_test.cc
    codepage_test.cc
    command_line_test.cc
    config_test.cc
    edit_keys_test.cc
    extended_keys_test.cc
    file_system_test.cc
    launch_script_test.cc
    line_editor_test.cc
    list_editing_test.cc
    main_loop_test.cc
    painter_test.cc
    protocol_test.cc
    session_limits_test.cc
    store_test.cc
    win32_mapping_test.cc
    win32_platform_test.cc)
add_executable(velmarix_tests ${VELMARIX_WINDOWS_TEST_SOURCES})
target_link_libraries(velmarix_tests PRIVATE velmarix_terminal gtest gtest_main)
target_link_options(velmarix_tests PRIVATE -static)

# One run of the whole program under wine (a start of wine per test would
# cost a third of a second each). A test of what only a POSIX file system
# has (permission bits) skips itself there.
add_test(NAME windows_unit_tests COMMAND velmarix_tests)
set_tests_properties(windows_unit_tests PROPERTIES TIMEOUT 300)
