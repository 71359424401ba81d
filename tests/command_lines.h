// A command's standard output read line by line as it runs, for tests that
// parse what a program prints without storing all of it first.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

// Hands each line of In, without its newline, to Line.
inline void ForEachLine(std::FILE* In, const std::function<void(const std::string&)>& Line) {
  std::string Text;
  for (int C; (C = std::fgetc(In)) != EOF;) {
    if (C != '\n') {
      Text += char(C);
      continue;
    }
    Line(Text);
    Text.clear();
  }
  if (!Text.empty())
    Line(Text);
}

// Runs Command through the shell and hands each line it prints, without its
// newline, to Line. Gives the command's exit status, -1 when it could not be
// started or did not exit.
inline int ForEachOutputLine(const std::string& Command,
                             const std::function<void(const std::string&)>& Line) {
#ifdef __EMSCRIPTEN__
  // Node starts a command through system() alone (Emscripten has no popen):
  // the output waits in a file until the command has ended.
  std::string Caught = (std::filesystem::temp_directory_path() / "tilewalk-out-XXXXXX").string();
  const int Fd = ::mkstemp(Caught.data());
  if (Fd < 0)
    return -1;
  ::close(Fd);
  const int S = std::system(("{ " + Command + "\n} >'" + Caught + "'").c_str());
  if (std::FILE* In = std::fopen(Caught.c_str(), "r")) {
    ForEachLine(In, Line);
    std::fclose(In);
  }
  std::remove(Caught.c_str());
#else
  std::FILE* P = ::popen(Command.c_str(), "r");
  if (!P)
    return -1;
  ForEachLine(P, Line);
  const int S = ::pclose(P);
#endif
  return WIFEXITED(S) ? WEXITSTATUS(S) : -1;
}
