# Included by the top-level CMakeLists.txt before any target exists when
# VELMARIX_FUZZ is on: the whole build gets libFuzzer's coverage
# instrumentation and AddressSanitizer with UndefinedBehaviorSanitizer.
# Libraries are compiled with fuzzer-no-link, so only the fuzz targets, which
# add -fsanitize=fuzzer themselves, take libFuzzer's main().
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR
    "VELMARIX_FUZZ needs clang (libFuzzer), but the C++ compiler is "
    "${CMAKE_CXX_COMPILER_ID} (${CMAKE_CXX_COMPILER}). Configure a fresh build folder with "
    "CC=clang CXX=clang++ cmake -S . -B build-fuzz -DVELMARIX_FUZZ=ON")
endif()
# An undefined-behaviour report must stop the run, or libFuzzer would not
# count it as a crash.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
