// SPDX-License-Identifier: Zlib
// Background: one CreateBG (white, then the view's cells of tiles, the keyed
// ones with their colour key) against the same composition through SDL2
// surfaces with run-length encoded keys, on the first screen of the bundled
// level and on a screen with a tile in every one of its 128 cells.
#include "bench/bundled_game.h"
#include "bench/compare.h"
#include "bench/sdl_game.h"
#include "game/game.h"

#include <benchmark/benchmark.h>

#include <utility>

namespace {

// The bundled level's picture layer with every cell of the first screen
// filled, the four tiles in turn (three keyed, one opaque).
TLayer FullScreen;

// Puts the full screen's layer in the level while it lives.
class TFullScreen {
public:
  explicit TFullScreen(bool On) : On(On) {
    if (On)
      std::swap(Map.Pics, FullScreen);
  }
  ~TFullScreen() {
    if (On)
      std::swap(Map.Pics, FullScreen);
  }
  TFullScreen(const TFullScreen&) = delete;
  TFullScreen& operator=(const TFullScreen&) = delete;

private:
  bool On;
};

void CheckSamePixels(bool Full) {
  TFullScreen Screen(Full);
  MainForm->CreateBG();
  SdlCreateBG();
  if (std::string Diff = CompareXrgb(*BG, SdlBG()); !Diff.empty())
    Fail("our background and SDL2's differ: " + Diff);
}

// Starts the game, makes the peer's tiles and checks the pixels, before the
// first timing.
void Prepare() {
  static bool Ready = false;
  if (Ready)
    return;
  StartBundledGame();
  RestoreGameState();
  MakeSdlGame();
  int Drawn = 0;
  for (int C = 0; C <= ViewLastCol; ++C)
    for (int R = 0; R <= ViewLastRow; ++R)
      Drawn += Map.Pics[C][R] >= 0 && Map.Pics[C][R] <= 4;
  if (Drawn == 0)
    Fail("the first screen of the bundled level has no tiles to compose");
  FullScreen = Map.Pics;
  for (int C = 0; C <= ViewLastCol; ++C)
    for (int R = 0; R <= ViewLastRow; ++R)
      FullScreen[C][R] = std::int16_t((C + R) % 4);
  CheckSamePixels(false);
  CheckSamePixels(true);
  Ready = true;
}

template <bool Ours, bool Full>
void Background(benchmark::State& State) {
  Prepare();
  RestoreGameState();
  TFullScreen Screen(Full);
  for (auto _ : State) {
    if (Ours)
      MainForm->CreateBG();
    else
      SdlCreateBG();
    benchmark::ClobberMemory();
  }
}

} // namespace

void RegisterBackgroundBenchmarks() {
  const auto Us = benchmark::kMicrosecond;
  benchmark::RegisterBenchmark("Background/Ours", Background<true, false>)->Unit(Us);
  benchmark::RegisterBenchmark("Background/SDL2", Background<false, false>)->Unit(Us);
  benchmark::RegisterBenchmark("Background/FullOurs", Background<true, true>)->Unit(Us);
  benchmark::RegisterBenchmark("Background/FullSDL2", Background<false, true>)->Unit(Us);
  AddComparison("Background: CreateBG of the first screen vs SDL2 with RLE keys", "Background/Ours",
                "Background/SDL2", 0.5);
  AddComparison("Background: CreateBG of a full 128-tile screen vs SDL2 with RLE keys",
                "Background/FullOurs", "Background/FullSDL2", 0.5);
}
