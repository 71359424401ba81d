// SPDX-License-Identifier: Zlib
#include "tools/canvas.h"

#include <cmath>

// Earth with a grass top; opaque, and seamless side by side.
TPicture MakePlat() {
  TCanvas C = NewCanvas(50, 50, Brown);
  for (int Y = 0; Y < 50; ++Y)
    for (int X = 0; X < 50; ++X) {
      unsigned H = Hash(X / 2, Y / 2);
      std::uint32_t Soil = (H % 11 == 0) ? Umber : (H % 13 == 0 ? Tan : Brown);
      Set(C, X, Y, Soil);
    }
  // Pebbles.
  const int Pebbles[][2] = {{8, 20}, {30, 16}, {40, 34}, {17, 38}, {33, 44}, {4, 44}};
  for (auto& Pb : Pebbles) {
    Ellipse(C, Pb[0] + 0.5, Pb[1] + 0.5, 2.6, 1.8, Silver);
    Set(C, Pb[0] - 1, Pb[1] - 1, White);
    Rect(C, Pb[0] - 1, Pb[1] + 2, Pb[0] + 2, Pb[1] + 2, Umber);
  }
  // Grass with tufts hanging into the earth; the tuft edge repeats every 10 px
  // so neighbouring tiles meet without a seam.
  for (int X = 0; X < 50; ++X) {
    int Depth = 8 + ((X % 10 == 3 || X % 10 == 4) ? 3 : 0) + ((X % 10 == 8) ? 1 : 0);
    for (int Y = 0; Y < Depth; ++Y)
      Set(C, X, Y, Y < 2 ? Lime : Green);
    Set(C, X, Depth, Moss);
    if (X % 7 == 2)
      Set(C, X, 2, Lime);
  }
  // A darker bottom edge, so stacked blocks read as separate blocks.
  Rect(C, 0, 48, 49, 49, Umber);
  return C.P;
}

// A round apple tree on a short trunk.
TPicture MakeTree() {
  TCanvas C = NewCanvas(50, 50, Magenta);
  // Trunk with a root flare, lit from the left.
  Rect(C, 21, 28, 28, 49, Brown);
  Rect(C, 19, 46, 30, 49, Brown);
  Rect(C, 21, 28, 22, 45, Tan);
  Rect(C, 19, 46, 20, 49, Tan);
  Rect(C, 27, 28, 28, 49, Umber);
  Rect(C, 29, 46, 30, 49, Umber);
  Set(C, 24, 36, Umber);
  Set(C, 25, 37, Umber);
  Set(C, 24, 41, Umber);
  // Canopy: clusters of leaves, back ones first, each lit from the upper left.
  const double Balls[][3] = {{36, 25, 9},  {14, 25, 9}, {25, 28, 10}, {32, 15, 10},
                             {17, 14, 10}, {25, 10, 8}, {10, 20, 6},  {40, 18, 6}};
  for (auto& B : Balls)
    Ball(C, B[0], B[1], B[2], Green, Lime, Teal);
  // A few apples.
  const int Apples[][2] = {{30, 20}, {14, 27}, {36, 28}, {21, 18}, {26, 32}};
  for (auto& A : Apples) {
    Rect(C, A[0], A[1], A[0] + 1, A[1] + 1, Red);
    Set(C, A[0], A[1], Rose);
  }
  Outline(C, Ink);
  return C.P;
}

// A cloud of a few puffs on a flat base, pale on the white sky.
TPicture MakeCloud() {
  TCanvas C = NewCanvas(50, 50, Magenta);
  // Puffs lit from above, their undersides in the pale blue of shade.
  const double Balls[][3] = {{11, 31, 7}, {20, 24, 10}, {31, 21, 11}, {40, 29, 7}, {27, 31, 8}};
  for (auto& B : Balls)
    Ball(C, B[0], B[1], B[2], White, White, Mist);
  // A flat base.
  Rect(C, 0, 37, 49, 49, Magenta);
  Shade(C, White, Mist, [](int, int Y) { return Y >= 35; });
  Outline(C, Silver);
  return C.P;
}

// The finish: a chequered flag on a pole with a stone base.
TPicture MakeFinish() {
  TCanvas C = NewCanvas(50, 50, Magenta);
  // Stone base.
  Rect(C, 6, 44, 17, 49, Stone);
  Rect(C, 6, 44, 17, 44, Silver);
  Rect(C, 8, 41, 15, 43, Grey);
  // Pole and knob.
  Rect(C, 11, 6, 12, 43, Silver);
  Rect(C, 12, 6, 12, 43, Grey);
  Ellipse(C, 11.5, 4, 2.5, 2.5, Yellow);
  Set(C, 11, 3, White);
  // A waving chequered flag.
  for (int X = 13; X <= 41; ++X) {
    int Wave = int(std::lround(1.6 * std::sin((X - 13) * 0.35)));
    for (int Y = 8; Y <= 25; ++Y) {
      bool Dark = (((X - 13) / 6) + ((Y - 8) / 6)) % 2 == 0;
      Set(C, X, Y + Wave, Dark ? Ink : White);
    }
  }
  Outline(C, Ink);
  return C.P;
}
