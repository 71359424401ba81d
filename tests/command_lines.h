// Commands for the system's shell: a program and its arguments as one line
// the shell takes word for word, and a command's standard output read line
// by line as it runs, for tests that parse what a program prints without
// storing all of it first.
#pragma once

#include "tests/windows_skips.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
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

// Runs Command through the shell and hands each line it prints, without its
// newline, to Line. Gives the command's exit status, -1 when it could not be
// started or did not exit.
inline int ForEachOutputLine(const std::string& Command,
                             const std::function<void(const std::string&)>& Line) {
  std::FILE* P = ::popen(ForTheShell(Command).c_str(), "r");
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
