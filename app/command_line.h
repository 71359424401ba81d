// SPDX-License-Identifier: Zlib
// The game's command line: what it asks for, read in one place. An option is
// one row of the table in command_line.cpp and one field here.
#pragma once

#include "platform/desktop.h"

#include <string>
#include <vector>

struct TGameOptions {
  std::string Level;    // the level file to play; empty for MainMap.map of the working folder
  bool Help = false;    // --help: print what the command line takes
  bool Version = false; // --version: print the version
  std::string Record;   // --record FILE: the file the session is recorded into
  std::string Play;     // --play FILE: the recording shown instead of the mouse's play
  int Scale = 1;        // --scale N: 1 to MaxScale, or AutoScale for --scale auto (desktop.h)
};

// The one line printed, on standard error, for a command line the game does not take.
extern const char* const GameUsage;

// Reads Args (the arguments after the program's name) into Options: at most
// one LEVEL (a name not starting with '-'), --help or --version alone, or
// --record FILE or --play FILE first, then at most a LEVEL; and, but for
// --help and --version, at most one --scale N (N 1 to 4, or auto) after the
// file option, before or after the LEVEL. False for
// anything else.
bool ParseGameArguments(const std::vector<std::string>& Args, TGameOptions& Options);

// Acts on what the command line asks for besides playing: prints the help
// text or the version (status 0), or the usage line on standard error
// (status 2). -1 when the game is to be played.
int AnswerCommandLine(const std::vector<std::string>& Args, TGameOptions& Options);
