// SPDX-License-Identifier: Zlib
// tilewalk-level: shows what a level file holds, read exactly as the game
// reads it, as the level looks on screen (row by row, top row first), and
// on request draws the whole level as one picture.
#include "app/levels/level_check.h"
#include "app/levels/level_picture.h"
#include "app/levels/tiled.h"
#include "app/version.h"
#include "engine/engn.h"
#include "platform/errors.h"
#include "platform/files.h"

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

namespace {

// Every option, as the man page's synopsis lists them.
constexpr const char* Usage = "usage: tilewalk-level FILE [--picture OUT.bmp] [--to-tiled OUT.tmx] "
                              "[--to-map OUT.map] | FILE --check | --version\n";

// Appends Layer row by row, each row's cells from column 0 on.
void AppendLayer(std::string& Out, const TLayer& Layer) {
  std::size_t Rows = Layer.empty() ? 0 : Layer.front().size();
  for (std::size_t R = 0; R < Rows; ++R) {
    for (std::size_t C = 0; C < Layer.size(); ++C) {
      if (C > 0)
        Out += ' ';
      Out += std::to_string(Layer[C][R]);
    }
    Out += '\n';
  }
}

// Writes M to stdout: its size, then the picture and the block layer.
void PrintMap(const TMap& M) {
  std::string Out;
  Out += "columns " + std::to_string(M.Pics.size()) + "\n";
  Out += "rows " + std::to_string(M.Pics.empty() ? 0 : M.Pics.front().size()) + "\n";
  Out += "pictures\n";
  AppendLayer(Out, M.Pics);
  Out += "blocks\n";
  AppendLayer(Out, M.Blocks);
  std::fwrite(Out.data(), 1, Out.size(), stdout);
}

// Shows what was read before a failure, when the layers had been sized.
void PrintPartialMap(const TMap& M) {
  if (!M.Pics.empty())
    PrintMap(M);
}

struct TOptions {
  std::string File;    // the level file
  std::string Picture; // where to write the level's picture; empty for none
  std::string ToTiled; // where to write the level as a Tiled map; empty for none
  std::string ToMap;   // where to write the level in the game's format; empty for none
  bool Check = false;  // print the level check's findings instead of the level
};

// Takes the value of option Name at argv[I] into Value, once and not empty.
bool TakeValue(int argc, char** argv, int& I, const char* Name, std::string& Value) {
  if (std::string(argv[I]) != Name || !Value.empty() || I + 1 >= argc || argv[I + 1][0] == '\0')
    return false;
  Value = argv[++I];
  return true;
}

// Reads FILE [--picture OUT.bmp] [--to-tiled OUT.tmx] [--to-map OUT.map]
// [--check] (the options on either side); false on any other use.
bool ParseArguments(int argc, char** argv, TOptions& Options) {
  for (int I = 1; I < argc; ++I) {
    std::string A = argv[I];
    if (TakeValue(argc, argv, I, "--picture", Options.Picture) ||
        TakeValue(argc, argv, I, "--to-tiled", Options.ToTiled) ||
        TakeValue(argc, argv, I, "--to-map", Options.ToMap)) {
    } else if (A == "--check" && !Options.Check) {
      Options.Check = true;
    } else if (!A.empty() && A[0] != '-' && Options.File.empty()) {
      Options.File = A;
    } else {
      return false;
    }
  }
  // The check prints its findings instead of the level, so it writes nothing else.
  bool Writes = !Options.Picture.empty() || !Options.ToTiled.empty() || !Options.ToMap.empty();
  return !Options.File.empty() && !(Options.Check && Writes);
}

// Writes the error line for E: its number with it for a file error, and
// the system's words for a number that is all its message says.
void ReportError(const std::exception& E) {
  const std::string Message = Printable(E.what());
  if (const auto* Io = dynamic_cast<const EInOutError*>(&E))
    std::fprintf(stderr, "error %d: %s\n", Io->ErrorCode,
                 Io->Detail.empty() ? Message.c_str() : Printable(Io->Detail).c_str());
  else
    std::fprintf(stderr, "error: %s\n", Message.c_str());
}

// Writes out what stdout holds; false, after an error line, when it cannot
// take it (a full disk or a closed pipe must not pass for a level shown).
bool FlushOutput() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout))
    return true;
  std::fputs("error: Cannot write to standard output\n", stderr);
  return false;
}

// Reads the Tiled map FileName into M, its notes on stderr (they quote the
// map's own names, so their control bytes are escaped as in ReportError).
void LoadTiledLevel(TMap& M, const std::string& FileName) {
  std::vector<std::string> Warnings;
  LoadTiledMap(M, FileName, Warnings);
  for (const std::string& W : Warnings)
    std::fprintf(stderr, "warning: %s\n", Printable(W).c_str());
}

// Prints the level check's findings, one a line, control bytes escaped; 1
// when any is an error.
int RunCheck(const std::string& FileName) {
  bool Failed = false;
  std::string Out;
  for (const TFinding& F : CheckLevel(FileName)) {
    Out += (F.Error ? "error: " : "warning: ") + Printable(F.Text) + "\n";
    Failed = Failed || F.Error;
  }
  std::fwrite(Out.data(), 1, Out.size(), stdout);
  if (!FlushOutput())
    return 1;
  return Failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::puts("tilewalk-level " TILEWALK_VERSION);
    return 0;
  }
  TOptions Options;
  if (!ParseArguments(argc, argv, Options)) {
    std::fputs(Usage, stderr);
    return 2;
  }
  if (Options.Check)
    return RunCheck(Options.File);
  TMap M;
  try {
    if (IsTiledMapName(Options.File))
      LoadTiledLevel(M, Options.File);
    else
      LoadMap(M, Options.File);
  } catch (const std::exception& E) {
    PrintPartialMap(M);
    ReportError(E);
    FlushOutput();
    return 1;
  }
  PrintMap(M);
  if (!FlushOutput())
    return 1;
  try {
    if (!Options.Picture.empty())
      WriteLevelPicture(M, Options.File, Options.Picture);
    if (!Options.ToTiled.empty())
      WriteTiledMap(M, Options.ToTiled);
    if (!Options.ToMap.empty())
      WriteLevelFile(M, Options.ToMap);
  } catch (const std::exception& E) {
    ReportError(E);
    return 1;
  }
  return 0;
}
