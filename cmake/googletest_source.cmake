# SPDX-License-Identifier: Zlib
# GoogleTest built by this project from Debian's source package (googletest,
# in /usr/src/googletest) for a target the system's compiled library does not
# serve; nothing is fetched. It gives the GTest::gtest and GTest::gtest_main
# targets that find_package(GTest) gives on the build machine.
set(TILEWALK_GOOGLETEST_SRC /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian's googletest)")
if(NOT EXISTS ${TILEWALK_GOOGLETEST_SRC}/googletest/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest's sources are not in ${TILEWALK_GOOGLETEST_SRC} (apt-get install googletest)")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# The web build has no threads.
if(EMSCRIPTEN)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
endif()
# Its warnings are not ours to mend: -Werror stays with our own code.
add_subdirectory(${TILEWALK_GOOGLETEST_SRC} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(T gtest gtest_main)
  target_compile_options(${T} PRIVATE -w)
  if(NOT TARGET GTest::${T})
    add_library(GTest::${T} ALIAS ${T})
  endif()
endforeach()
