// SPDX-License-Identifier: Zlib
#include "tools/canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// One pose of the hero, facing right, in a 25 x 25 frame with the feet on row 24.
struct TPose {
  double FrontFootX, FrontFootY; // foot positions
  double BackFootX, BackFootY;
  double FrontHandX, FrontHandY; // hand positions
  double BackHandX, BackHandY;
  int Bob; // body offset, negative is up
};

// Draws the hero in pose P, far parts first, then rings it in ink.
void DrawHero(TCanvas& C, const TPose& P) {
  const int B = P.Bob;
  const double HipY = 17 + B, ShoulderY = 12 + B;
  // Back limbs first, in the shade of the body.
  Line(C, 11.5, ShoulderY, P.BackHandX, P.BackHandY + B, 2, Navy);
  Rect(C, int(P.BackHandX), int(P.BackHandY) + B + 1, int(P.BackHandX) + 1,
       int(P.BackHandY) + B + 1, Tan);
  Line(C, 11, HipY, P.BackFootX, P.BackFootY - 1, 2, Plum);
  Rect(C, int(P.BackFootX) - 1, int(P.BackFootY), int(P.BackFootX) + 2, int(P.BackFootY), Umber);
  // Shirt and belt.
  Rect(C, 9, 11 + B, 15, 17 + B, Blue);
  Rect(C, 9, 11 + B, 9, 16 + B, Navy);
  Rect(C, 9, 17 + B, 15, 17 + B, Umber);
  Set(C, 14, 17 + B, Yellow);
  // Front leg and shoe.
  Line(C, 13, HipY, P.FrontFootX, P.FrontFootY - 1, 2, Indigo);
  Rect(C, int(P.FrontFootX) - 1, int(P.FrontFootY), int(P.FrontFootX) + 2, int(P.FrontFootY),
       Brown);
  Set(C, int(P.FrontFootX) + 2, int(P.FrontFootY) - 1, Brown);
  // Head: face, cap with its peak to the front, hair at the back.
  Ellipse(C, 12.5, 6.5 + B, 4.6, 4.4, Skin);
  Rect(C, 8, 2 + B, 16, 4 + B, Red);
  Rect(C, 9, 1 + B, 15, 1 + B, Red);
  Rect(C, 10, 1 + B, 13, 2 + B, Rose);
  Rect(C, 15, 5 + B, 19, 5 + B, Red);
  Rect(C, 8, 5 + B, 10, 8 + B, Umber);
  Set(C, 11, 9 + B, Umber);
  Set(C, 11, 7 + B, Tan);             // ear
  Rect(C, 15, 6 + B, 15, 7 + B, Ink); // eye
  Set(C, 17, 8 + B, Tan);             // nose
  Rect(C, 12, 10 + B, 15, 10 + B, Tan);
  // Front arm over the shirt, hand last.
  Line(C, 12.5, ShoulderY, P.FrontHandX, P.FrontHandY + B, 2, Sky);
  Rect(C, int(P.FrontHandX), int(P.FrontHandY) + B + 1, int(P.FrontHandX) + 1,
       int(P.FrontHandY) + B + 2, Skin);
  Outline(C, Ink);
  FillPinholes(C, Ink);
}

// Frame 0 stands. Frames 1 to 9 are one stride: the feet swing 5 pixels to
// either side of the hips and the one swinging forward lifts, the arms swing
// against the legs, and the body rises a pixel while the legs pass.
TPose WalkPose(int Frame) {
  if (Frame == 0) // standing, shown on the very first draw only
    return {14, 24, 10, 24, 13, 16, 11, 16, 0};
  double T = 2 * std::numbers::pi * (Frame - 1) / 9;
  double S = std::sin(T), Co = std::cos(T);
  TPose P;
  P.FrontFootX = 12 + 5 * S;
  P.FrontFootY = 24 - std::max(0.0, Co) * 2;
  P.BackFootX = 11 - 5 * S;
  P.BackFootY = 24 - std::max(0.0, -Co) * 2;
  P.FrontHandX = 12.5 - 4 * S;
  P.FrontHandY = 16 - std::abs(S);
  P.BackHandX = 11.5 + 4 * S;
  P.BackHandY = 16 - std::abs(S);
  P.Bob = std::abs(S) < 0.5 ? -1 : 0;
  return P;
}

// A jump from crouch to landing.
TPose JumpPose(int Frame) {
  static const TPose Poses[9] = {
      {14, 24, 10, 24, 15, 15, 9, 15, 1},  // crouch
      {14, 24, 10, 24, 19, 9, 6, 9, 0},    // push off, arms swing up
      {15, 22, 9, 23, 20, 6, 5, 7, -1},    // leaving the ground
      {16, 19, 10, 21, 20, 5, 5, 6, -2},   // knees up
      {16, 18, 10, 20, 20, 8, 4, 9, -2},   // top of the jump
      {16, 19, 10, 21, 20, 11, 4, 12, -2}, // arms out
      {15, 21, 9, 22, 18, 13, 6, 13, -1},  // reaching down
      {15, 23, 9, 24, 16, 15, 8, 15, 0},   // touching down
      {14, 24, 10, 24, 15, 15, 9, 15, 1},  // landing crouch
  };
  return Poses[Frame];
}

// A strip of Frames poses side by side; Left mirrors every frame.
TPicture MakeStrip(int Frames, TPose (*Pose)(int), bool Left) {
  TPicture Strip;
  Strip.W = 25 * Frames;
  Strip.H = 25;
  Strip.Pixels.assign(std::size_t(Strip.W) * 25, KeyGreen);
  for (int F = 0; F < Frames; ++F) {
    TCanvas C = NewCanvas(25, 25, KeyGreen);
    DrawHero(C, Pose(F));
    for (int Y = 0; Y < 25; ++Y)
      for (int X = 0; X < 25; ++X)
        Strip.Pixels[Y * Strip.W + 25 * F + X] = Get(C, Left ? 24 - X : X, Y);
  }
  return Strip;
}

} // namespace

TPicture MakeWalkStrip(bool Left) {
  return MakeStrip(10, WalkPose, Left);
}

TPicture MakeJumpStrip(bool Left) {
  return MakeStrip(9, JumpPose, Left);
}
