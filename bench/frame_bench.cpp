// SPDX-License-Identifier: Zlib
// Frame, in real time: one _ReDraw of the bundled level and its present to a
// real window (the SDL2 backend's Present, on the X server the benchmark
// runs under), hero and marker moving, against SDL2 drawing the same picture
// the way an SDL2 programmer would (the background restored under where the
// sprites were, the sprites drawn with RLE keys, only those rectangles
// presented), against SDL2 redrawing the whole view and presenting the whole
// window (more work than ours: shown for what it is), and against the limit
// of any full frame: one memcpy of the buffer. A frame in which the view
// advances (the background recomposed, the view presented) has rows of its
// own. These rows time this process alone; the rows with the X server's CPU
// counted come from bench/frame_cpu.sh.
#include "bench/bundled_game.h"
#include "bench/compare.h"
#include "bench/sdl_game.h"
#include "engine/engn.h"
#include "game/game.h"
#include "platform/sdl/sdl_backend.h"
#include "tests/xvfb/screen_check.h"

#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Our window, presented through the SDL2 backend, and the peer's own window
// beside it (windows that overlap would hide part of one present).
std::unique_ptr<TBackend> Sdl;
SDL_Window* PeerWindow = nullptr;
SDL_Surface* PeerScreen = nullptr;

void OursFrame(bool Present) {
  MainForm->_ReDraw();
  if (Present)
    Sdl->Present(*MainForm);
}

void PeerFrame(bool Present) {
  SdlFrame(PeerScreen);
  if (Present)
    SDL_UpdateWindowSurface(PeerWindow);
}

void PeerDamageFrame(bool Present) {
  SdlDamageFrame(Present ? PeerWindow : nullptr, PeerScreen);
}

void PeerAdvanceFrame(bool Present) {
  SdlCreateBG();
  SdlFrame(PeerScreen);
  if (Present) {
    const SDL_Rect View{0, 100, 800, 400};
    SDL_UpdateWindowSurfaceRects(PeerWindow, &View, 1);
  }
}

void OpenWindows() {
  Sdl = MakeSdlBackend();
  std::string Why;
  if (!Sdl->OpenWindow(*MainForm, Why))
    Fail("cannot open our window (the benchmarks need an X server): " + Why);
  PeerScreen = OpenSdlPeerWindow(MainForm->Left + MainForm->Width + 8, MainForm->Top, PeerWindow);
}

// Empty when the X server shows Image at (Left, Top): what our present sent
// is what the window shows.
std::string CompareScreen(const TBitmap& Image, int Left, int Top) {
  static Display* D = XOpenDisplay(nullptr);
  if (!D)
    return "cannot open the display";
  return ScreenShows(D, Image, Left, Top);
}

// Both sides draw frames from the same states; the windows must be equal.
// The peer draws each frame whole, or (Damage) only where the sprites were
// and are.
void CheckSamePixels(void (*Set)(int), bool Recompose, bool Damage) {
  for (int Phase = 0; Phase < 3; ++Phase) {
    Set(Phase);
    SyncSdlAnimation();
    if (Recompose) {
      MainForm->CreateBG();
      SdlCreateBG();
    }
    OursFrame(true);
    // The peer draws from the state ours drew from, not the one its motion
    // step left.
    Set(Phase);
    if (Damage)
      PeerDamageFrame(true);
    else
      PeerFrame(true);
    if (std::string Diff = CompareXrgb(MainForm->Surface, PeerScreen); !Diff.empty())
      Fail("our frame and SDL2's differ: " + Diff);
    if (std::string Diff = CompareScreen(MainForm->Surface, MainForm->Left, MainForm->Top);
        !Diff.empty())
      Fail("the screen does not show our frame as presented: " + Diff);
  }
}

// The view back on the first screen, both backgrounds composed for it.
void FirstScreen() {
  RestoreGameState();
  MainForm->CreateBG();
  SdlCreateBG();
}

// Starts the game, opens the windows and checks the pixels, before the
// first timing of any frame benchmark.
void Prepare() {
  static bool Ready = false;
  if (Ready)
    return;
  StartBundledGame();
  MakeSdlGame();
  OpenWindows();
  FirstScreen();
  CheckSamePixels(SetPhase, false, false);
  CheckSamePixels(SetPhase, false, true);
  CheckSamePixels(SetAdvancePhase, true, false);
  FirstScreen();
  Ready = true;
}

enum TSide { Ours, WholePeer, DamagePeer };

template <TSide Side, bool Present>
void Frame(benchmark::State& State) {
  Prepare();
  FirstScreen();
  if (Side == DamagePeer) { // from a whole frame, as after the window is shown
    SetPhase(0);
    SdlFullFrame(PeerWindow, PeerScreen);
  }
  int Phase = 0;
  for (auto _ : State) {
    SetPhase(++Phase);
    if (Side == Ours)
      OursFrame(Present);
    else if (Side == WholePeer)
      PeerFrame(Present);
    else
      PeerDamageFrame(Present);
    benchmark::ClobberMemory();
  }
}

template <bool Ours, bool Present>
void Advance(benchmark::State& State) {
  Prepare();
  int Phase = 0;
  for (auto _ : State) {
    SetAdvancePhase(++Phase);
    if (Ours) {
      MainForm->CreateBG();
      OursFrame(Present);
    } else {
      PeerAdvanceFrame(Present);
    }
    benchmark::ClobberMemory();
  }
  FirstScreen();
}

void FrameMemcpy(benchmark::State& State) {
  std::vector<std::uint32_t> From(800 * 400, clNavy), To(800 * 400);
  for (auto _ : State) {
    std::memcpy(To.data(), From.data(), From.size() * 4);
    benchmark::DoNotOptimize(To.data());
    benchmark::ClobberMemory();
  }
}

// What a frame that redraws everything cannot do without: fill the buffer,
// copy the background over it, copy it to the window.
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

} // namespace

void CloseFrameWindows() {
  if (PeerWindow)
    SDL_DestroyWindow(PeerWindow);
  PeerWindow = nullptr;
  PeerScreen = nullptr;
  Sdl.reset();
}

void RegisterFrameBenchmarks() {
  const auto Us = benchmark::kMicrosecond;
  benchmark::RegisterBenchmark("Frame/OursPresent", Frame<Ours, true>)->Unit(Us);
  benchmark::RegisterBenchmark("Frame/SDL2DamagePresent", Frame<DamagePeer, true>)->Unit(Us);
  benchmark::RegisterBenchmark("Frame/SDL2Present", Frame<WholePeer, true>)->Unit(Us);
  benchmark::RegisterBenchmark("Frame/Ours", Frame<Ours, false>)->Unit(Us);
  benchmark::RegisterBenchmark("Frame/SDL2Damage", Frame<DamagePeer, false>)->Unit(Us);
  benchmark::RegisterBenchmark("Frame/SDL2", Frame<WholePeer, false>)->Unit(Us);
  benchmark::RegisterBenchmark("Frame/AdvanceOursPresent", Advance<true, true>)->Unit(Us);
  benchmark::RegisterBenchmark("Frame/AdvanceSDL2Present", Advance<false, true>)->Unit(Us);
  benchmark::RegisterBenchmark("Frame/AdvanceOurs", Advance<true, false>)->Unit(Us);
  benchmark::RegisterBenchmark("Frame/AdvanceSDL2", Advance<false, false>)->Unit(Us);
  benchmark::RegisterBenchmark("Frame/OneMemcpy", FrameMemcpy)->Unit(Us);
  benchmark::RegisterBenchmark("Frame/ThreePasses", FrameThreePasses)->Unit(Us);
  // Real time of this process only; the targets on a frame are on the CPU
  // rows that count the X server too (bench/frame_cpu.sh).
  AddComparison("Frame + present (Xvfb, real time, this process only): vs SDL2 presenting only the "
                "sprites' rectangles",
                "Frame/OursPresent", "Frame/SDL2DamagePresent", 0);
  AddComparison("Frame + present (Xvfb, real time): vs SDL2 redrawing the view and presenting the "
                "whole window (more work than ours)",
                "Frame/OursPresent", "Frame/SDL2Present", 0);
  AddComparison("Frame + present (Xvfb, real time): vs one memcpy of the buffer",
                "Frame/OursPresent", "Frame/OneMemcpy", 0.1);
  AddComparison("Frame without present: vs SDL2 redrawing only the sprites' rectangles",
                "Frame/Ours", "Frame/SDL2Damage", 0);
  AddComparison("Frame without present: vs SDL2 redrawing the whole view (more work than ours)",
                "Frame/Ours", "Frame/SDL2", 0);
  AddComparison("Frame without present: vs one memcpy of the buffer", "Frame/Ours",
                "Frame/OneMemcpy", 0);
  AddComparison("View-advance frame + present (Xvfb, real time): vs one memcpy",
                "Frame/AdvanceOursPresent", "Frame/OneMemcpy", 1.5);
  AddComparison("View-advance frame + present (Xvfb, real time, this process only): vs SDL2 "
                "composing and presenting the view",
                "Frame/AdvanceOursPresent", "Frame/AdvanceSDL2Present", 0);
  AddComparison("View-advance frame without present: vs one memcpy", "Frame/AdvanceOurs",
                "Frame/OneMemcpy", 0);
  AddComparison("View-advance frame without present: vs SDL2 composing the view",
                "Frame/AdvanceOurs", "Frame/AdvanceSDL2", 0);
  AddComparison("A full redraw's memset + 2 memcpy of the buffer: vs one memcpy",
                "Frame/ThreePasses", "Frame/OneMemcpy", 0);
}
