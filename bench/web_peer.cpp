// SPDX-License-Identifier: Zlib
// The native peer of the web page's frame measurement (bench/web_bench.mjs):
// the same frames the page runs on its test clock, here on the headless
// window system, with nothing printed.
//   web_peer N [--shot FILE]   (in the folder of the bundled data)
// Starts the game, presses the left button at (790, 400) as the page's test
// does, runs N frames and prints the microseconds they took, start-up left
// out; with --shot, then writes the window's pixels to FILE as a 24-bit BMP,
// for the measurement to check its frames against the page's.
#include "game/game.h"
#include "platform/bmp.h"
#include "platform/files.h"
#include "platform/headless/headless.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

int main(int Argc, char** Argv) {
  const bool Shot = Argc == 4 && std::strcmp(Argv[2], "--shot") == 0;
  int N = Argc == 2 || Shot ? std::atoi(Argv[1]) : 0;
  if (N <= 0) {
    std::fprintf(stderr, "usage: web_peer FRAMES [--shot FILE]\n");
    return 2;
  }
  auto Backend = std::make_unique<THeadlessBackend>(std::cerr);
  THeadlessBackend& Window = *Backend;
  Application.Initialize(std::move(Backend));
  Application.CreateForm(MainForm);
  if (Application.Run() != 0)
    return 1;
  Window.Press(mbLeft, 790, 400, false);
  auto Start = std::chrono::steady_clock::now();
  for (int I = 0; I < N; ++I)
    Window.Tick();
  std::chrono::duration<double, std::micro> Took = std::chrono::steady_clock::now() - Start;
  std::printf("%.1f\n", Took.count());
  if (Shot) {
    const TBitmap& S = MainForm->Surface;
    WriteFileBytes(Argv[3], EncodeBmp24(S.Width(), S.Height(), S.Pixels()));
  }
  return 0;
}
