// Background: one CreateBG of the first screen of the bundled level (white,
// then up to 128 tiles, the keyed ones with their colour key) against the
// same composition through SDL2 surfaces.
#include "bench/bundled_game.h"
#include "bench/compare.h"
#include "bench/sdl_peer.h"
#include "game/game.h"

#include <benchmark/benchmark.h>

namespace {

struct TSdlBackground {
  TSurface BG;
  TSurface Tiles[5];
};
TSdlBackground Peer;

void SdlCreateBG() {
  SDL_FillRect(Peer.BG.get(), nullptr, clWhite);
  for (int C = 0; C <= ViewLastCol; ++C) {
    for (int R = 0; R <= ViewLastRow; ++R) {
      int V = Map.Pics[C + Map.ViewCol][R + Map.ViewRow];
      if (V < 0 || V > 4 || !Peer.Tiles[V])
        continue;
      SDL_Rect At{50 * C, 50 * R, 0, 0};
      SDL_BlitSurface(Peer.Tiles[V].get(), nullptr, Peer.BG.get(), &At);
    }
  }
}

// Starts the game, makes the peer's tiles and checks the pixels once,
// before the first timing.
void Prepare() {
  static bool Ready = false;
  if (Ready)
    return;
  StartBundledGame();
  RestoreGameState();
  Peer.BG = NewSurface(800, 400);
  int Drawn = 0;
  for (int Slot = 0; Slot < 5; ++Slot)
    if (TileSet[Slot].Pic && !TileSet[Slot].Pic->Empty())
      Peer.Tiles[Slot] = SurfaceOf(*TileSet[Slot].Pic);
  for (int C = 0; C <= ViewLastCol; ++C)
    for (int R = 0; R <= ViewLastRow; ++R)
      Drawn += Map.Pics[C][R] >= 0 && Map.Pics[C][R] <= 4;
  if (Drawn == 0)
    Fail("the first screen of the bundled level has no tiles to compose");
  MainForm->CreateBG();
  SdlCreateBG();
  if (std::string Diff = CompareXrgb(*BG, Peer.BG.get()); !Diff.empty())
    Fail("our background and SDL2's differ: " + Diff);
  Ready = true;
}

void BackgroundOurs(benchmark::State& State) {
  Prepare();
  for (auto _ : State) {
    MainForm->CreateBG();
    benchmark::ClobberMemory();
  }
}

void BackgroundSdl(benchmark::State& State) {
  Prepare();
  for (auto _ : State) {
    SdlCreateBG();
    benchmark::ClobberMemory();
  }
}

} // namespace

void RegisterBackgroundBenchmarks() {
  benchmark::RegisterBenchmark("Background/Ours", BackgroundOurs)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Background/SDL2", BackgroundSdl)->Unit(benchmark::kMicrosecond);
  AddComparison("Background: CreateBG of the first screen vs SDL2 surfaces", "Background/Ours",
                "Background/SDL2", 0.5);
}
