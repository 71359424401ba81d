// SPDX-License-Identifier: Zlib
// Level: LoadMap of the largest level a map may hold, 256 x 256, against a
// bare std::from_chars loop over the same bytes (the file read included on
// both sides): the least any reader of a text format of numbers can do.
#include "bench/compare.h"
#include "engine/engn.h"
#include "platform/errors.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int Side = MaxMapSide;

// A level file laid out the way a level editor writes one: the counts, the
// skipped line, then each column of a layer on a line of its own.
std::string WriteLevel() {
  std::mt19937 Random(1234);
  std::string Text = std::to_string(Side) + "\n" + std::to_string(Side) + "\nlayers follow\n";
  for (int Layer = 0; Layer < 2; ++Layer) {
    for (int C = 0; C < Side; ++C) {
      for (int R = 0; R < Side; ++R) {
        int V = Layer == 0 ? int(Random() % 6) - 1 : int(Random() % 2);
        Text += std::to_string(V);
        Text += R + 1 < Side ? ' ' : '\n';
      }
    }
  }
  std::string Name = ScratchDir() + "/Big.map";
  std::FILE* F = std::fopen(Name.c_str(), "wb");
  if (!F || std::fwrite(Text.data(), 1, Text.size(), F) != Text.size() || std::fclose(F) != 0)
    Fail("cannot write " + Name);
  return Name;
}

std::string LevelFile;

// Writes the level and checks that LoadMap reads it, once, before the
// first timing: a reader that fails on the file would time only its error.
void Prepare() {
  if (!LevelFile.empty())
    return;
  LevelFile = WriteLevel();
  TMap Check;
  try {
    LoadMap(Check, LevelFile);
  } catch (const Exception& E) {
    Fail("LoadMap of the 256 x 256 level: " + E.Message());
  }
  if (Check.LastCol != Side - 1 || Check.LastRow != Side - 1)
    Fail("LoadMap read the 256 x 256 level as " + std::to_string(Check.LastCol + 1) + " x " +
         std::to_string(Check.LastRow + 1));
}

void LevelOurs(benchmark::State& State) {
  Prepare();
  for (auto _ : State) {
    TMap M;
    LoadMap(M, LevelFile);
    benchmark::DoNotOptimize(M.Blocks.data());
  }
}

struct TFileCloser {
  void operator()(std::FILE* F) const { std::fclose(F); }
};

void LevelFromChars(benchmark::State& State) {
  Prepare();
  std::vector<char> Bytes;
  for (auto _ : State) {
    std::unique_ptr<std::FILE, TFileCloser> F(std::fopen(LevelFile.c_str(), "rb"));
    Bytes.resize(1 << 20);
    std::size_t Got = std::fread(Bytes.data(), 1, Bytes.size(), F.get());
    const char* P = Bytes.data();
    const char* End = P + Got;
    // Counts, then the skipped line, then every value of both layers.
    int Cols = 0, Rows = 0;
    auto Next = [&](int& V) {
      while (P < End && std::uint8_t(*P) <= 32)
        ++P;
      P = std::from_chars(P, End, V).ptr;
    };
    Next(Cols);
    Next(Rows);
    while (P < End && *P++ != '\n')
      ;
    while (P < End && *P++ != '\n')
      ;
    std::vector<std::int16_t> Cells(std::size_t(Cols) * Rows * 2);
    for (std::int16_t& Cell : Cells) {
      int V = 0;
      Next(V);
      Cell = std::int16_t(V);
    }
    benchmark::DoNotOptimize(Cells.data());
  }
}

} // namespace

void RegisterLevelBenchmarks() {
  benchmark::RegisterBenchmark("Level/Ours", LevelOurs)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Level/FromChars", LevelFromChars)->Unit(benchmark::kMicrosecond);
  AddComparison("Level: LoadMap 256 x 256 vs std::from_chars loop", "Level/Ours", "Level/FromChars",
                3.0);
}
