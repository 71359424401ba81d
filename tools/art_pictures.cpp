#include "tools/art.h"

#include <cmath>
#include <numbers>

namespace {

// ---- Palette -------------------------------------------------------------------
// One palette for the whole game (colours of DawnBringer's 32-colour palette) plus
// the key colours that stand for "no pixel". No figure uses a key colour.

constexpr std::uint32_t Ink = 0x222034; // outlines
constexpr std::uint32_t Plum = 0x45283c;
constexpr std::uint32_t Umber = 0x663931;
constexpr std::uint32_t Brown = 0x8f563b;
constexpr std::uint32_t Tan = 0xd9a066;
constexpr std::uint32_t Skin = 0xeec39a;
constexpr std::uint32_t Yellow = 0xfbf236;
constexpr std::uint32_t Lime = 0x99e550;
constexpr std::uint32_t Green = 0x6abe30;
constexpr std::uint32_t Teal = 0x37946e;
constexpr std::uint32_t Moss = 0x4b692f;
constexpr std::uint32_t Indigo = 0x3f3f74;
constexpr std::uint32_t Navy = 0x306082;
constexpr std::uint32_t Blue = 0x5b6ee1;
constexpr std::uint32_t Sky = 0x639bff;
constexpr std::uint32_t Mist = 0xcbdbfc;
constexpr std::uint32_t White = 0xffffff;
constexpr std::uint32_t Silver = 0x9badb7;
constexpr std::uint32_t Grey = 0x847e87;
constexpr std::uint32_t Stone = 0x696a6a;
constexpr std::uint32_t Red = 0xac3232;
constexpr std::uint32_t Rose = 0xd95763;

constexpr std::uint32_t Magenta = 0xff00ff;  // key of the tiles
constexpr std::uint32_t KeyGreen = 0x00ff00; // key of the hero strips

// ---- Drawing -------------------------------------------------------------------

struct TCanvas {
  TPicture P;
  std::uint32_t Key;

  TCanvas(int W, int H, std::uint32_t Key) : Key(Key) {
    P.W = W;
    P.H = H;
    P.Pixels.assign(std::size_t(W) * H, Key);
  }
  bool Inside(int X, int Y) const { return X >= 0 && Y >= 0 && X < P.W && Y < P.H; }
  std::uint32_t Get(int X, int Y) const { return Inside(X, Y) ? P.Pixels[Y * P.W + X] : Key; }
  void Set(int X, int Y, std::uint32_t C) {
    if (Inside(X, Y))
      P.Pixels[Y * P.W + X] = C;
  }
  void Rect(int X0, int Y0, int X1, int Y1, std::uint32_t C) {
    for (int Y = Y0; Y <= Y1; ++Y)
      for (int X = X0; X <= X1; ++X)
        Set(X, Y, C);
  }
  // A filled ellipse around (Cx, Cy); half-pixel centres give even widths.
  void Ellipse(double Cx, double Cy, double Rx, double Ry, std::uint32_t C) {
    for (int Y = 0; Y < P.H; ++Y)
      for (int X = 0; X < P.W; ++X) {
        double Dx = (X - Cx) / Rx, Dy = (Y - Cy) / Ry;
        if (Dx * Dx + Dy * Dy <= 1.0)
          Set(X, Y, C);
      }
  }
  // A ball lit from the upper left: Light on a spot near the top-left rim,
  // Dark on a crescent along the lower right, Base between.
  void Ball(double Cx, double Cy, double R, std::uint32_t Base, std::uint32_t Light,
            std::uint32_t Dark) {
    for (int Y = 0; Y < P.H; ++Y)
      for (int X = 0; X < P.W; ++X) {
        double Dx = X - Cx, Dy = Y - Cy;
        if (Dx * Dx + Dy * Dy > R * R - 1) // no lone pixel at the four tips
          continue;
        double Lx = Dx + 0.4 * R, Ly = Dy + 0.4 * R;
        std::uint32_t C = Base;
        double Sx = Dx + 0.3 * R, Sy = Dy + 0.3 * R;
        if (Sx * Sx + Sy * Sy > 0.9 * R * R)
          C = Dark;
        else if (Lx * Lx + Ly * Ly < 0.16 * R * R)
          C = Light;
        Set(X, Y, C);
      }
  }
  // A line of square dots Thick pixels wide.
  void Line(double X0, double Y0, double X1, double Y1, int Thick, std::uint32_t C) {
    int Steps = int(std::ceil(std::max(std::abs(X1 - X0), std::abs(Y1 - Y0)))) + 1;
    for (int K = 0; K <= Steps; ++K) {
      double T = double(K) / Steps;
      int X = int(std::lround(X0 + (X1 - X0) * T));
      int Y = int(std::lround(Y0 + (Y1 - Y0) * T));
      Rect(X - (Thick - 1) / 2, Y - (Thick - 1) / 2, X + Thick / 2, Y + Thick / 2, C);
    }
  }
  // Rings every figure pixel's free neighbours (4-neighbourhood) with C.
  void Outline(std::uint32_t C) {
    std::vector<std::uint32_t> Was = P.Pixels;
    auto Figure = [&](int X, int Y) {
      return X >= 0 && Y >= 0 && X < P.W && Y < P.H && Was[Y * P.W + X] != Key &&
             Was[Y * P.W + X] != C;
    };
    for (int Y = 0; Y < P.H; ++Y)
      for (int X = 0; X < P.W; ++X)
        if (Was[Y * P.W + X] == Key &&
            (Figure(X - 1, Y) || Figure(X + 1, Y) || Figure(X, Y - 1) || Figure(X, Y + 1)))
          Set(X, Y, C);
  }
  // Repaints pixels of colour From with To where Where(X, Y) holds.
  template <typename F>
  void Shade(std::uint32_t From, std::uint32_t To, F Where) {
    for (int Y = 0; Y < P.H; ++Y)
      for (int X = 0; X < P.W; ++X)
        if (Get(X, Y) == From && Where(X, Y))
          Set(X, Y, To);
  }
};

// A fixed hash of a cell position, for texture that looks scattered but is
// the same on every run.
unsigned Hash(int X, int Y) {
  unsigned H = unsigned(X) * 73856093u ^ unsigned(Y) * 19349663u;
  H ^= H >> 13;
  H *= 0x5bd1e995u;
  return H ^ (H >> 15);
}

// ---- Tiles ---------------------------------------------------------------------

// Earth with a grass top; opaque, and seamless side by side.
TPicture MakePlat() {
  TCanvas C(50, 50, Brown);
  for (int Y = 0; Y < 50; ++Y)
    for (int X = 0; X < 50; ++X) {
      unsigned H = Hash(X / 2, Y / 2);
      std::uint32_t Soil = (H % 11 == 0) ? Umber : (H % 13 == 0 ? Tan : Brown);
      C.Set(X, Y, Soil);
    }
  // Pebbles.
  const int Pebbles[][2] = {{8, 20}, {30, 16}, {40, 34}, {17, 38}, {33, 44}, {4, 44}};
  for (auto& Pb : Pebbles) {
    C.Ellipse(Pb[0] + 0.5, Pb[1] + 0.5, 2.6, 1.8, Silver);
    C.Set(Pb[0] - 1, Pb[1] - 1, White);
    C.Rect(Pb[0] - 1, Pb[1] + 2, Pb[0] + 2, Pb[1] + 2, Umber);
  }
  // Grass with tufts hanging into the earth; the tuft edge repeats every 10 px
  // so neighbouring tiles meet without a seam.
  for (int X = 0; X < 50; ++X) {
    int Depth = 8 + ((X % 10 == 3 || X % 10 == 4) ? 3 : 0) + ((X % 10 == 8) ? 1 : 0);
    for (int Y = 0; Y < Depth; ++Y)
      C.Set(X, Y, Y < 2 ? Lime : Green);
    C.Set(X, Depth, Moss);
    if (X % 7 == 2)
      C.Set(X, 2, Lime);
  }
  // A darker bottom edge, so stacked blocks read as separate blocks.
  C.Rect(0, 48, 49, 49, Umber);
  return C.P;
}

TPicture MakeTree() {
  TCanvas C(50, 50, Magenta);
  // Trunk with a root flare, lit from the left.
  C.Rect(21, 28, 28, 49, Brown);
  C.Rect(19, 46, 30, 49, Brown);
  C.Rect(21, 28, 22, 45, Tan);
  C.Rect(19, 46, 20, 49, Tan);
  C.Rect(27, 28, 28, 49, Umber);
  C.Rect(29, 46, 30, 49, Umber);
  C.Set(24, 36, Umber);
  C.Set(25, 37, Umber);
  C.Set(24, 41, Umber);
  // Canopy: clusters of leaves, back ones first, each lit from the upper left.
  const double Balls[][3] = {{36, 25, 9},  {14, 25, 9}, {25, 28, 10}, {32, 15, 10},
                             {17, 14, 10}, {25, 10, 8}, {10, 20, 6},  {40, 18, 6}};
  for (auto& B : Balls)
    C.Ball(B[0], B[1], B[2], Green, Lime, Teal);
  // A few apples.
  const int Apples[][2] = {{30, 20}, {14, 27}, {36, 28}, {21, 18}, {26, 32}};
  for (auto& A : Apples) {
    C.Rect(A[0], A[1], A[0] + 1, A[1] + 1, Red);
    C.Set(A[0], A[1], Rose);
  }
  C.Outline(Ink);
  return C.P;
}

TPicture MakeCloud() {
  TCanvas C(50, 50, Magenta);
  // Puffs lit from above, their undersides in the pale blue of shade.
  const double Balls[][3] = {{11, 31, 7}, {20, 24, 10}, {31, 21, 11}, {40, 29, 7}, {27, 31, 8}};
  for (auto& B : Balls)
    C.Ball(B[0], B[1], B[2], White, White, Mist);
  // A flat base.
  C.Rect(0, 37, 49, 49, Magenta);
  C.Shade(White, Mist, [](int, int Y) { return Y >= 35; });
  C.Outline(Silver);
  return C.P;
}

TPicture MakeFinish() {
  TCanvas C(50, 50, Magenta);
  // Stone base.
  C.Rect(6, 44, 17, 49, Stone);
  C.Rect(6, 44, 17, 44, Silver);
  C.Rect(8, 41, 15, 43, Grey);
  // Pole and knob.
  C.Rect(11, 6, 12, 43, Silver);
  C.Rect(12, 6, 12, 43, Grey);
  C.Ellipse(11.5, 4, 2.5, 2.5, Yellow);
  C.Set(11, 3, White);
  // A waving chequered flag.
  for (int X = 13; X <= 41; ++X) {
    int Wave = int(std::lround(1.6 * std::sin((X - 13) * 0.35)));
    for (int Y = 8; Y <= 25; ++Y) {
      bool Dark = (((X - 13) / 6) + ((Y - 8) / 6)) % 2 == 0;
      C.Set(X, Y + Wave, Dark ? Ink : White);
    }
  }
  C.Outline(Ink);
  return C.P;
}

// ---- Hero ----------------------------------------------------------------------

// One pose of the hero, facing right, in a 25 x 25 frame with the feet on row 24.
struct TPose {
  double FrontFootX, FrontFootY; // foot positions
  double BackFootX, BackFootY;
  double FrontHandX, FrontHandY; // hand positions
  double BackHandX, BackHandY;
  int Bob; // body offset, negative is up
};

void DrawHero(TCanvas& C, const TPose& P) {
  const int B = P.Bob;
  const double HipY = 17 + B, ShoulderY = 12 + B;
  // Back limbs first, in the shade of the body.
  C.Line(11.5, ShoulderY, P.BackHandX, P.BackHandY + B, 2, Navy);
  C.Rect(int(P.BackHandX), int(P.BackHandY) + B + 1, int(P.BackHandX) + 1, int(P.BackHandY) + B + 1,
         Tan);
  C.Line(11, HipY, P.BackFootX, P.BackFootY - 1, 2, Plum);
  C.Rect(int(P.BackFootX) - 1, int(P.BackFootY), int(P.BackFootX) + 2, int(P.BackFootY), Umber);
  // Shirt and belt.
  C.Rect(9, 11 + B, 15, 17 + B, Blue);
  C.Rect(9, 11 + B, 9, 16 + B, Navy);
  C.Rect(9, 17 + B, 15, 17 + B, Umber);
  C.Set(14, 17 + B, Yellow);
  // Front leg and shoe.
  C.Line(13, HipY, P.FrontFootX, P.FrontFootY - 1, 2, Indigo);
  C.Rect(int(P.FrontFootX) - 1, int(P.FrontFootY), int(P.FrontFootX) + 2, int(P.FrontFootY), Brown);
  C.Set(int(P.FrontFootX) + 2, int(P.FrontFootY) - 1, Brown);
  // Head: face, cap with its peak to the front, hair at the back.
  C.Ellipse(12.5, 6.5 + B, 4.6, 4.4, Skin);
  C.Rect(8, 2 + B, 16, 4 + B, Red);
  C.Rect(9, 1 + B, 15, 1 + B, Red);
  C.Rect(10, 1 + B, 13, 2 + B, Rose);
  C.Rect(15, 5 + B, 19, 5 + B, Red);
  C.Rect(8, 5 + B, 10, 8 + B, Umber);
  C.Set(11, 9 + B, Umber);
  C.Set(11, 7 + B, Tan);             // ear
  C.Rect(15, 6 + B, 15, 7 + B, Ink); // eye
  C.Set(17, 8 + B, Tan);             // nose
  C.Rect(12, 10 + B, 15, 10 + B, Tan);
  // Front arm over the shirt, hand last.
  C.Line(12.5, ShoulderY, P.FrontHandX, P.FrontHandY + B, 2, Sky);
  C.Rect(int(P.FrontHandX), int(P.FrontHandY) + B + 1, int(P.FrontHandX) + 1,
         int(P.FrontHandY) + B + 2, Skin);
  C.Outline(Ink);
}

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
    TCanvas C(25, 25, KeyGreen);
    DrawHero(C, Pose(F));
    for (int Y = 0; Y < 25; ++Y)
      for (int X = 0; X < 25; ++X)
        Strip.Pixels[Y * Strip.W + 25 * F + X] = C.Get(Left ? 24 - X : X, Y);
  }
  return Strip;
}

} // namespace

std::vector<TDataPicture> MakePictures() {
  return {
      {"Tree.bmp", TBmpForm::Rle8, MakeTree()},
      {"Plat.bmp", TBmpForm::Rgb24, MakePlat()},
      {"Cloud.bmp", TBmpForm::Pal4, MakeCloud()},
      {"Finish.bmp", TBmpForm::Pal8Core, MakeFinish()},
      {"MainHeroStep1.bmp", TBmpForm::Rle4, MakeStrip(10, WalkPose, true)},
      {"MainHeroJump1.bmp", TBmpForm::Pal8V5, MakeStrip(9, JumpPose, true)},
      {"MainHeroStep2.bmp", TBmpForm::Bitfields32, MakeStrip(10, WalkPose, false)},
      {"MainHeroJump2.bmp", TBmpForm::Rgb24TopDown, MakeStrip(9, JumpPose, false)},
  };
}
