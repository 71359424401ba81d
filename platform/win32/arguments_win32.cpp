// SPDX-License-Identifier: Zlib
// The command line on Windows: argv holds the arguments in the ANSI code
// page, which cannot spell every file name, so they are taken again from the
// UTF-16 command line.
#include "platform/arguments.h"

#include "platform/win32/wide.h"

#include <windows.h>

#include <shellapi.h>

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int Count = 0;
  LPWSTR* Wide = ::CommandLineToArgvW(::GetCommandLineW(), &Count);
  if (!Wide)
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
  std::vector<std::string> Args;
  for (int I = 1; I < Count; ++I)
    Args.push_back(Utf8(Wide[I]));
  ::LocalFree(Wide);
  return Args;
}
