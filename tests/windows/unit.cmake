# SPDX-License-Identifier: Zlib
# The unit suite on Windows. Included by tests/CMakeLists.txt in both builds:
#
# - In the Windows build (MinGW), GoogleTest comes from Debian's sources
#   (cmake/googletest_source.cmake): nothing is fetched, and the Linux
#   libgtest cannot link into a Windows program.
# - In the Linux build, each unit test program the Windows build makes gets a
#   ctest test windows_unit_<name> that runs it under Wine (unit_test.sh),
#   skipped with 77 when there is no Windows build.
#
# The test programs not built for Windows, and why:
#   tiled_test        the Windows tilewalk-level has no Tiled import (Debian's
#                     XML library is built for Linux alone, app/levels/CMakeLists.txt)
#   tiled_tools_test  drives the real Tiled tools and ImageMagick
#   level_play_test   the Linux program's command line and its inotify watch
#   recording_test    runs the Linux programs, makes a pipe, writes /dev/full
#                     (the Windows window test records and replays a session)
set(TILEWALK_NOT_ON_WINDOWS tiled_test tiled_tools_test level_play_test recording_test)
# And those of the Windows build alone:
#   file_sharing_test the file layer beside a second program (file_holder.exe)
#                     that holds the same file open
set(TILEWALK_WINDOWS_ONLY file_sharing_test)

set(TILEWALK_WINDOWS_TESTS ${PROJECT_SOURCE_DIR}/build/windows/tests
  CACHE PATH "Where the Windows build's unit test programs are")

# The Windows build's own test programs; called by tests/CMakeLists.txt once
# tilewalk_test is there.
macro(tilewalk_windows_tests)
  add_executable(file_holder ${CMAKE_CURRENT_LIST_DIR}/windows/file_holder.cpp)
  set_target_properties(file_holder PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  tilewalk_test(file_sharing_test windows/file_sharing_test.cpp)
  add_dependencies(file_sharing_test file_holder)
endmacro()

# Registers the Windows run of the unit test program NAME: under Wine from
# the Linux build; nothing in a cross build (the Windows build's discovery
# would need Wine at build time, and the browser build runs its own).
function(tilewalk_windows_unit NAME)
  if(CMAKE_CROSSCOMPILING OR NAME IN_LIST TILEWALK_NOT_ON_WINDOWS)
    return()
  endif()
  add_test(NAME windows_unit_${NAME}
    COMMAND bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/unit_test.sh
      ${TILEWALK_WINDOWS_TESTS}/${NAME}.exe)
  set_tests_properties(windows_unit_${NAME} PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77
    RESOURCE_LOCK wine_unit_prefix)
endfunction()

foreach(NAME ${TILEWALK_WINDOWS_ONLY})
  tilewalk_windows_unit(${NAME})
endforeach()
