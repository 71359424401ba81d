// SPDX-License-Identifier: Zlib
// One side of a frame's CPU measurement, the program and its X server
// counted together (bench/frame_cpu.sh runs ours and the SDL2 peer in turn,
// each on an Xvfb of its own):
//   fair_frame ours|sdl2 frame|advance FRAMES PERIOD_US XVFB_PID
// "frame": the bundled level with the hero and the marker moved on every
// frame (every other frame they stand 6 and 40 pixels further right), so
// each frame draws both somewhere new. Ours is the game's _ReDraw and the
// SDL2 backend's Present; the peer draws the same picture as an SDL2
// programmer would: the background restored under where the sprites were,
// the sprites drawn with RLE keys, SDL_UpdateWindowSurfaceRects of those
// rectangles only. "advance": the frame after the view moves on (the first
// and the second screen in turn): ours CreateBG then the frame, the peer
// its background composed with RLE tiles, the frame and the view presented.
// Before anything is timed, frames of both kinds are checked pixel for
// pixel against the game's own picture: the peer's window surface and the
// X server's screen. Then FRAMES frames run, one every PERIOD_US (as a game
// does: the server is idle between two frames and wakes for each, and the
// frame starts on caches the pause left), and the program prints
//   FRAME_NS PROCESS_NS SERVER_NS FRAMES
// in nanoseconds: the CPU time of the frames themselves (the drawing
// thread's, frame by frame, the pauses left out), that of this whole
// process over the run (the pauses' sleeps and wake-ups in), and that of
// all threads of the X server XVFB_PID (/proc/PID/task/*/schedstat) from the
// first frame until it has done the last (a quiet 100 ms after it).
// Exit status 2 when a check fails or the display cannot be used.
#include "bench/bundled_game.h"
#include "bench/compare.h"
#include "bench/sdl_game.h"
#include "bench/threads_cpu.h"
#include "engine/engn.h"
#include "game/game.h"
#include "platform/sdl/sdl_backend.h"
#include "tests/xvfb/screen_check.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

namespace {

std::unique_ptr<TBackend> Sdl; // ours
SDL_Window* PeerWindow = nullptr;
SDL_Surface* PeerScreen = nullptr;

long long CpuNs(clockid_t Clock) {
  timespec T{};
  clock_gettime(Clock, &T);
  return T.tv_sec * 1000000000LL + T.tv_nsec;
}

Display* Reader() {
  static Display* D = XOpenDisplay(nullptr);
  if (!D)
    Fail("cannot open the display to read the screen back");
  return D;
}

void CheckScreen() {
  if (std::string Diff = ScreenShows(Reader(), MainForm->Surface, MainForm->Left, MainForm->Top);
      !Diff.empty())
    Fail("the screen does not show the game's frame: " + Diff);
}

void OpenOurs() {
  Sdl = MakeSdlBackend();
  std::string Why;
  if (!Sdl->OpenWindow(*MainForm, Why))
    Fail("cannot open our window: " + Why);
}

void OpenPeer() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0)
    Fail(std::string("SDL_Init: ") + SDL_GetError());
  PeerScreen = OpenSdlPeerWindow(MainForm->Left, MainForm->Top, PeerWindow);
}

// One frame of the scene from the state Set(Phase) makes; the peer draws
// from that state too, not the one ours' motion step leaves.
void OursFrame(bool Advance, int Phase) {
  (Advance ? SetAdvancePhase : SetPhase)(Phase);
  if (Advance)
    MainForm->CreateBG();
  MainForm->_ReDraw();
  Sdl->Present(*MainForm);
}

void PeerFrame(bool Advance, int Phase) {
  (Advance ? SetAdvancePhase : SetPhase)(Phase);
  if (Advance)
    SdlAdvanceFrame(PeerWindow, PeerScreen);
  else
    SdlDamageFrame(PeerWindow, PeerScreen);
}

// Our picture of the frame (headless: the window's pixels in memory), to
// check the peer's against.
void GameFrame(bool Advance, int Phase) {
  (Advance ? SetAdvancePhase : SetPhase)(Phase);
  if (Advance)
    MainForm->CreateBG();
  MainForm->_ReDraw();
}

// Frames of both scenes, each checked; the scene to be timed last, so its
// frames continue from a checked one.
void Check(bool Ours, bool Advance) {
  const bool Scenes[] = {!Advance, Advance};
  int Phase = 0;
  for (bool Adv : Scenes) {
    for (int I = 0; I < 4; ++I, ++Phase) {
      if (Ours) {
        OursFrame(Adv, Phase);
      } else {
        SyncSdlAnimation();
        GameFrame(Adv, Phase);
        PeerFrame(Adv, Phase);
        if (std::string Diff = CompareXrgb(MainForm->Surface, PeerScreen); !Diff.empty())
          Fail("the peer's frame and the game's differ: " + Diff);
      }
      CheckScreen();
    }
  }
}

} // namespace

void Fail(const std::string& Message) {
  std::fprintf(stderr, "fair_frame: %s\n", Message.c_str());
  std::exit(2);
}

int main(int Argc, char** Argv) {
  if (Argc != 6 || (std::strcmp(Argv[1], "ours") != 0 && std::strcmp(Argv[1], "sdl2") != 0) ||
      (std::strcmp(Argv[2], "frame") != 0 && std::strcmp(Argv[2], "advance") != 0)) {
    std::fprintf(stderr, "usage: fair_frame ours|sdl2 frame|advance FRAMES PERIOD_US XVFB_PID\n");
    return 2;
  }
  const bool Ours = std::strcmp(Argv[1], "ours") == 0;
  const bool Advance = std::strcmp(Argv[2], "advance") == 0;
  const int Frames = std::atoi(Argv[3]);
  const auto Period = std::chrono::microseconds(std::atoi(Argv[4]));
  const pid_t Server = pid_t(std::atoi(Argv[5]));
  if (Frames <= 0 || ThreadsCpuNs(Server) <= 0)
    Fail(std::string("no frames, or no X server process ") + Argv[5]);

  StartBundledGame();
  RestoreGameState();
  MainForm->CreateBG();
  if (Ours) {
    OpenOurs();
    OursFrame(false, 0); // the first present holds the whole window
  } else {
    MakeSdlGame();
    OpenPeer();
    SdlCreateBG();
    SetPhase(0);
    SdlFullFrame(PeerWindow, PeerScreen);
  }
  Check(Ours, Advance);

  int Phase = 8; // Check ended on an odd phase
  long long FrameNs = 0;
  const long long Process0 = CpuNs(CLOCK_PROCESS_CPUTIME_ID), Server0 = ThreadsCpuNs(Server);
  auto Next = std::chrono::steady_clock::now();
  for (int I = 0; I < Frames; ++I, ++Phase) {
    const long long Start = CpuNs(CLOCK_THREAD_CPUTIME_ID);
    if (Ours)
      OursFrame(Advance, Phase);
    else
      PeerFrame(Advance, Phase);
    FrameNs += CpuNs(CLOCK_THREAD_CPUTIME_ID) - Start;
    Next += Period;
    std::this_thread::sleep_until(Next);
  }
  const long long ProcessNs = CpuNs(CLOCK_PROCESS_CPUTIME_ID) - Process0;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const long long ServerNs = ThreadsCpuNs(Server) - Server0;
  std::printf("%lld %lld %lld %d\n", FrameNs, ProcessNs, ServerNs, Frames);
  Sdl.reset();
  if (PeerWindow)
    SDL_DestroyWindow(PeerWindow);
  return 0;
}
