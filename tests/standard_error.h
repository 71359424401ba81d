// SPDX-License-Identifier: Zlib
// What the code under test writes to standard error, caught for a test to
// compare: GoogleTest's capture, or in Node, where Emscripten cannot
// duplicate a standard stream (dup fails, dup2 reopens the file by name), a
// file put in the place of standard error in Emscripten's table of streams.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

// The file standard error goes to while it is caught: named by the test
// that runs, since every program in Node has the same pid (42) and the
// suite runs its tests side by side in one temporary folder.
inline std::string CaughtStandardErrorFile() {
  const ::testing::TestInfo* Test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string Name = Test ? std::string(Test->test_suite_name()) + "." + Test->name() : "none";
  for (char& C : Name)
    if (!std::isalnum(static_cast<unsigned char>(C)) && C != '.')
      C = '_';
  return (std::filesystem::temp_directory_path() / ("tilewalk-stderr-" + Name)).string();
}
#endif

// Starts catching standard error.
inline void CatchStandardError() {
#ifdef __EMSCRIPTEN__
  std::fflush(stderr);
  const std::string File = CaughtStandardErrorFile();
  EM_ASM(
      {
        var S = FS.open(UTF8ToString($0), 'w');
        Module.tilewalkStandardError = FS.streams[2];
        FS.streams[S.fd] = null;
        S.fd = 2;
        FS.streams[2] = S;
      },
      File.c_str());
#else
  ::testing::internal::CaptureStderr();
#endif
}

// Stops catching standard error; what was written to it meanwhile.
inline std::string CaughtStandardError() {
#ifdef __EMSCRIPTEN__
  std::fflush(stderr);
  EM_ASM({
    FS.close(FS.streams[2]);
    FS.streams[2] = Module.tilewalkStandardError;
  });
  const std::string File = CaughtStandardErrorFile();
  std::ifstream In(File, std::ios::binary);
  std::string Text{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
  In.close();
  std::remove(File.c_str());
  return Text;
#else
  return ::testing::internal::GetCapturedStderr();
#endif
}
