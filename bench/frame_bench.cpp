// Frame: one _ReDraw of the bundled level into the window (all six stages,
// hero and marker on screen) against the same drawing through SDL2 software
// surfaces, and against the limit of any frame: one memcpy of the buffer.
#include "bench/bundled_game.h"
#include "bench/compare.h"
#include "bench/sdl_peer.h"
#include "engine/engn.h"
#include "game/game.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// The game's pictures as SDL surfaces, and the SDL side's buffer and window.
struct TSdlFrame {
  TSurface Window, Buffer, BG, Marker;
  TSurface Sheets[5], Frames[5];
  int CurFrame[5] = {};
};
TSdlFrame Peer;

void MakePeer() {
  Peer.Window = SurfaceOf(MainForm->Surface);
  Peer.Buffer = NewSurface(800, 400);
  Peer.BG = SurfaceOf(*BG);
  Peer.Marker = SurfaceOf(*Marker);
  for (int Slot = 1; Slot <= 4; ++Slot) {
    const TSprite& S = HeroSprites[Slot];
    if (!S.Frame)
      continue;
    Peer.Sheets[Slot] = SurfaceOf(*S.Sheet);
    Peer.Frames[Slot] = SurfaceOf(*S.Frame);
    Peer.CurFrame[Slot] = S.CurFrame;
  }
}

// The six stages as a game on SDL2 would draw them (the motion step has no
// drawing); the sprite animates like ours: draw, wrap, advance.
void SdlReDraw() {
  SDL_FillRect(Peer.Buffer.get(), nullptr, 0);
  SDL_Rect At{0, 0, 0, 0};
  SDL_BlitSurface(Peer.BG.get(), nullptr, Peer.Buffer.get(), &At);
  const TSprite& S = HeroSprites[HeroDir];
  if (SDL_Surface* Frame = Peer.Frames[HeroDir].get()) {
    int& Cur = Peer.CurFrame[HeroDir];
    SDL_FillRect(Frame, nullptr, clWhite);
    SDL_Rect From{S.FrameW * Cur, 0, S.FrameW, S.FrameH}, To{0, 0, 0, 0};
    SDL_BlitSurface(Peer.Sheets[HeroDir].get(), &From, Frame, &To);
    At = {HeroX, HeroY, 0, 0};
    SDL_BlitSurface(Frame, nullptr, Peer.Buffer.get(), &At);
    Cur = Cur == S.LastFrame ? 1 : Cur + 1;
  }
  At = {MarkX - 12, MarkY - 112, 0, 0};
  SDL_BlitSurface(Peer.Marker.get(), nullptr, Peer.Buffer.get(), &At);
  At = {0, 100, 0, 0};
  SDL_BlitSurface(Peer.Buffer.get(), nullptr, Peer.Window.get(), &At);
}

// Both sides draw one frame from the same state; the windows must be equal.
void CheckSamePixels() {
  for (int Slot = 1; Slot <= 4; ++Slot)
    Peer.CurFrame[Slot] = HeroSprites[Slot].CurFrame;
  RestoreGameState();
  MainForm->_ReDraw();
  SdlReDraw();
  if (std::string Diff = CompareXrgb(MainForm->Surface, Peer.Window.get()); !Diff.empty())
    Fail("our frame and SDL2's differ: " + Diff);
}

// Starts the game and checks the pixels once, before the first timing of
// any frame benchmark (a filtered run starts no game it does not time).
void Prepare() {
  static bool Ready = false;
  if (Ready)
    return;
  StartBundledGame();
  MakePeer();
  CheckSamePixels();
  // A second time, with the animation one frame on, so the check is not
  // passed by a frame that happens to be blank.
  CheckSamePixels();
  Ready = true;
}

void FrameOurs(benchmark::State& State) {
  Prepare();
  for (auto _ : State) {
    RestoreGameState();
    MainForm->_ReDraw();
    benchmark::ClobberMemory();
  }
}

void FrameSdl(benchmark::State& State) {
  Prepare();
  for (auto _ : State) {
    RestoreGameState();
    SdlReDraw();
    benchmark::ClobberMemory();
  }
}

void FrameMemcpy(benchmark::State& State) {
  std::vector<std::uint32_t> From(800 * 400, clNavy), To(800 * 400);
  for (auto _ : State) {
    std::memcpy(To.data(), From.data(), From.size() * 4);
    benchmark::DoNotOptimize(To.data());
    benchmark::ClobberMemory();
  }
}

// What stages 1, 2 and 6 cannot do without: fill the buffer, copy the
// background over it, copy it to the window; the floor of any frame that
// keeps those stages.
void FrameThreePasses(benchmark::State& State) {
  std::vector<std::uint32_t> Background(800 * 400, clNavy), Screen(800 * 400), Window(800 * 600);
  for (auto _ : State) {
    std::memset(Screen.data(), 0, Screen.size() * 4);
    std::memcpy(Screen.data(), Background.data(), Screen.size() * 4);
    std::memcpy(Window.data() + 800 * 100, Screen.data(), Screen.size() * 4);
    benchmark::DoNotOptimize(Window.data());
    benchmark::ClobberMemory();
  }
}

// The same three passes on the game's own images: what is left of a frame
// once its drawing code is taken away.
void FrameGamePasses(benchmark::State& State) {
  Prepare();
  const std::size_t Bytes = std::size_t(Buffer->Width()) * Buffer->Height() * 4;
  for (auto _ : State) {
    std::memset(Buffer->ScanLine(0), 0, Bytes);
    std::memcpy(Buffer->ScanLine(0), BG->ScanLine(0), Bytes);
    std::memcpy(MainForm->Surface.ScanLine(100), Buffer->ScanLine(0), Bytes);
    benchmark::ClobberMemory();
  }
}

} // namespace

void RegisterFrameBenchmarks() {
  benchmark::RegisterBenchmark("Frame/Ours", FrameOurs)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Frame/SDL2", FrameSdl)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Frame/OneMemcpy", FrameMemcpy)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Frame/ThreePasses", FrameThreePasses)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Frame/GamePasses", FrameGamePasses)->Unit(benchmark::kMicrosecond);
  AddComparison("Frame: _ReDraw vs SDL2 surfaces", "Frame/Ours", "Frame/SDL2", 0.5);
  AddComparison("Frame: _ReDraw vs one memcpy of the buffer", "Frame/Ours", "Frame/OneMemcpy", 2.5);
  AddComparison("Frame: memset + 2 memcpy of the buffer vs one memcpy", "Frame/ThreePasses",
                "Frame/OneMemcpy", 0);
  AddComparison("Frame: memset + 2 memcpy on the game's images vs one memcpy", "Frame/GamePasses",
                "Frame/OneMemcpy", 0);
  AddComparison("Frame: _ReDraw vs memset + 2 memcpy on the game's images", "Frame/Ours",
                "Frame/GamePasses", 0);
}
