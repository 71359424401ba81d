// A command's standard output read line by line as it runs, for tests that
// parse what a program prints without storing all of it first.
#pragma once

#include "tests/windows_skips.h"

#include <cstdio>
#include <functional>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#endif

// Runs Command through the shell and hands each line it prints, without its
// newline, to Line. Gives the command's exit status, -1 when it could not be
// started or did not exit.
inline int ForEachOutputLine(const std::string& Command,
                             const std::function<void(const std::string&)>& Line) {
  std::FILE* P = ::popen(Command.c_str(), "r");
  if (!P)
    return -1;
  std::string Text;
  for (int C; (C = std::fgetc(P)) != EOF;) {
    if (C != '\n') {
      Text += char(C);
      continue;
    }
    Line(Text);
    Text.clear();
  }
  if (!Text.empty())
    Line(Text);
  const int S = ::pclose(P);
#ifdef _WIN32
  return S;
#else
  return WIFEXITED(S) ? WEXITSTATUS(S) : -1;
#endif
}
