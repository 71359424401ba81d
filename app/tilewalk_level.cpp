// tilewalk-level: shows what a level file holds, read exactly as the game
// reads it, as the level looks on screen (row by row, top row first).
#include "engine/engn.h"
#include "platform/errors.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

constexpr const char* Usage = "usage: tilewalk-level FILE\n";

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

} // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') {
    std::fputs(Usage, stderr);
    return 2;
  }
  TMap M;
  try {
    LoadMap(M, argv[1]);
  } catch (const EInOutError& E) {
    PrintPartialMap(M);
    std::fprintf(stderr, "error %d: %s\n", E.ErrorCode, E.what());
    return 1;
  } catch (const std::exception& E) {
    PrintPartialMap(M);
    std::fprintf(stderr, "error: %s\n", E.what());
    return 1;
  }
  PrintMap(M);
  return 0;
}
