// SPDX-License-Identifier: Zlib
// The program's command line, as UTF-8 text on every system.
#pragma once

#include <string>
#include <vector>

// The arguments after the program's name. On Windows they are read from the
// system's own UTF-16 command line, so a file name outside the code page
// survives; elsewhere they are argv as given.
std::vector<std::string> ProgramArguments(int argc, char** argv);
