// SPDX-License-Identifier: Zlib
#include "app/command_line.h"

#include "app/version.h"

#include <cstdio>
#include <iterator>

// Turns the program's arguments into a TGameOptions and answers the requests that need no game.
// AnswerCommandLine calls ParseGameArguments, which takes a file option from the front, then
// matches the rest against the value and alone tables, each row storing its result through a
// member pointer or its Read function. The status tells the caller whether to exit (0 or more) or
// to play (-1).
const char* const GameUsage =
    "usage: tilewalk [--help | --version | LEVEL | --record FILE [LEVEL] | "
    "--play FILE [LEVEL]] [--scale N|auto]\n";

namespace {

// The options that stand alone on the command line.
struct TAloneOption {
  const char* Name;
  bool TGameOptions::*Field;
};
constexpr TAloneOption AloneOptions[] = {
    {"--help", &TGameOptions::Help},
    {"--version", &TGameOptions::Version},
};

// The options that come first, each with a file name (docs/replay.md).
struct TFileOption {
  const char* Name;
  std::string TGameOptions::*Field;
};
constexpr TFileOption FileOptions[] = {
    {"--record", &TGameOptions::Record},
    {"--play", &TGameOptions::Play},
};

// The options that take a value, the next argument, read by Read; anywhere
// after the file options.
struct TValueOption {
  const char* Name;
  bool (*Read)(const std::string& Value, TGameOptions& Options);
};
bool ReadScale(const std::string& V, TGameOptions& Options) {
  if (V == "auto") {
    Options.Scale = AutoScale;
    return true;
  }
  // One digit only, so "10" and "02" are refused; the comparison with '0' + MaxScale works only
  // while MaxScale is at most 9. "3" gives '3' - '0' = 3.
  if (V.size() != 1 || V[0] < '1' || V[0] > '0' + MaxScale)
    return false;
  Options.Scale = V[0] - '0';
  return true;
}
constexpr TValueOption ValueOptions[] = {
    {"--scale", ReadScale},
};

constexpr const char* HelpText =
    "Plays LEVEL: a level file in the game's format (.map, or any other name)\n"
    "or a Tiled map (.tmx or .tmj). With no LEVEL it plays MainMap.map from the\n"
    "working folder. The pictures come from the Data folder beside LEVEL when\n"
    "there is one, otherwise from the game's own. While LEVEL is played, saving\n"
    "it again reloads it.\n"
    "\n"
    "  --help            print this and exit\n"
    "  --version         print the version and exit\n"
    "  --record FILE     play, recording every event the game receives into FILE;\n"
    "                    tilewalk-replay FILE and --play FILE show the same frames\n"
    "  --play FILE       show the recording FILE in the window, a frame every 33 ms,\n"
    "                    printing each frame's line as tilewalk-replay does\n"
    "  --scale N         show the window N times as large, N from 1 to 4 (1 is the\n"
    "                    default), every pixel of the game an N x N square; with N\n"
    "                    auto, the largest at which the window fits the screen\n"
    "With --record or --play, saving LEVEL again reloads nothing: the recording\n"
    "would replay no more.\n";

} // namespace

// Fields are stored as arguments are met, so Options may be partly filled when this returns false
// and must not be used then.
bool ParseGameArguments(const std::vector<std::string>& Args, TGameOptions& Options) {
  std::size_t First = 0;
  for (const TFileOption& O : FileOptions)
    if (!Args.empty() && Args[0] == O.Name) {
      // A name starting with '-' is refused, so "--record --scale 2" fails instead of recording
      // into a file called --scale.
      if (Args.size() < 2 || Args[1].empty() || Args[1][0] == '-')
        return false;
      Options.*O.Field = Args[1];
      First = 2;
    }
  std::vector<bool> ValueSeen(std::size(ValueOptions), false);
  for (std::size_t I = First; I < Args.size(); ++I) {
    const std::string& A = Args[I];
    bool Known = false;
    for (std::size_t K = 0; K < std::size(ValueOptions); ++K)
      if (A == ValueOptions[K].Name) {
        // The test for a next argument must come before Read, which is handed Args[I + 1]; a
        // repeated option is refused whatever its value.
        if (ValueSeen[K] || I + 1 == Args.size() || !ValueOptions[K].Read(Args[I + 1], Options))
          return false;
        ValueSeen[K] = true;
        Known = true;
      }
    if (Known) {
      ++I;
      continue;
    }
    for (const TAloneOption& O : AloneOptions)
      if (A == O.Name) {
        if (Args.size() != 1)
          return false;
        Options.*O.Field = true;
        Known = true;
      }
    if (Known)
      continue;
    // A file option past the first place is refused here by its '-'. An empty name is refused too,
    // because an empty Level means none was given.
    if (A.empty() || A[0] == '-' || !Options.Level.empty())
      return false;
    Options.Level = A;
  }
  return true;
}

int AnswerCommandLine(const std::vector<std::string>& Args, TGameOptions& Options) {
  if (!ParseGameArguments(Args, Options)) {
    std::fputs(GameUsage, stderr);
    return 2;
  }
  if (Options.Help) {
    std::fputs(GameUsage, stdout);
    std::fputs(HelpText, stdout);
  } else if (Options.Version) {
    std::puts("tilewalk " TILEWALK_VERSION);
  } else {
    return -1;
  }
  // A closed or full standard output must not pass for the text shown.
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
