// SPDX-License-Identifier: Zlib
// Commands for the system's shell: a program and its arguments as one line
// the shell takes word for word, and a command's standard output read line
// by line as it runs, for tests that parse what a program prints without
// storing all of it first.
#pragma once

#include "tests/windows_skips.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <stdlib.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

// The suffix of a program's file: the build's programs are named without it.
#ifdef _WIN32
inline constexpr const char* ProgramSuffix = ".exe";
#else
inline constexpr const char* ProgramSuffix = "";
#endif

// Word, quoted for the system's shell: '...' for a POSIX shell, "..." for
// cmd.exe (no Windows name holds a '"').
inline std::string ShellWord(const std::string& Word) {
#ifdef _WIN32
  std::string Q = "\"";
  Q += Word;
  return Q + '"';
#else
  std::string Q = "'";
  for (char C : Word)
    Q += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return Q + "'";
#endif
}

// Words as one command line, each word quoted for the system's shell.
inline std::string ShellLine(const std::vector<std::string>& Words) {
  std::string Line;
  for (const std::string& W : Words) {
    if (!Line.empty())
      Line += ' ';
    Line += ShellWord(W);
  }
  return Line;
}

// The start of a command line that runs the rest of it in Folder.
inline std::string InFolder(const std::string& Folder) {
#ifdef _WIN32
  return "cd /d " + ShellWord(Folder) + " && ";
#else
  return "cd " + ShellWord(Folder) + " && ";
#endif
}

// Command as std::system and popen hand it to the shell. cmd.exe /c drops
// the first and the last '"' of a line that starts with one: an outer pair
// is there for it to drop.
inline std::string ForTheShell(const std::string& Command) {
#ifdef _WIN32
  return '"' + Command + '"';
#else
  return Command;
#endif
}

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
  std::FILE* P = ::popen(ForTheShell(Command).c_str(), "r");
  if (!P)
    return -1;
  ForEachLine(P, Line);
  const int S = ::pclose(P);
#endif
#ifdef _WIN32
  return S;
#else
  return WIFEXITED(S) ? WEXITSTATUS(S) : -1;
#endif
}
