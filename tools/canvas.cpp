// SPDX-License-Identifier: Zlib
#include "tools/canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Rasterises shapes into the row-major pixel array of a TCanvas. The shape functions pick pixel
// positions and paint through Set, which ignores positions outside the canvas, so shapes may
// overhang its edges. Outline and FillPinholes work on what is already drawn, telling figure from
// background by comparing with Key.
bool Inside(const TCanvas& C, int X, int Y) {
  return X >= 0 && Y >= 0 && X < C.P.W && Y < C.P.H;
}

} // namespace

TCanvas NewCanvas(int W, int H, std::uint32_t Key) {
  TCanvas C;
  C.P.W = W;
  C.P.H = H;
  C.P.Pixels.assign(std::size_t(W) * H, Key);
  C.Key = Key;
  return C;
}

std::uint32_t Get(const TCanvas& C, int X, int Y) {
  return Inside(C, X, Y) ? C.P.Pixels[Y * C.P.W + X] : C.Key;
}

void Set(TCanvas& C, int X, int Y, std::uint32_t Colour) {
  if (Inside(C, X, Y))
    C.P.Pixels[Y * C.P.W + X] = Colour;
}

void Rect(TCanvas& C, int X0, int Y0, int X1, int Y1, std::uint32_t Colour) {
  for (int Y = Y0; Y <= Y1; ++Y)
    for (int X = X0; X <= X1; ++X)
      Set(C, X, Y, Colour);
}

void Ellipse(TCanvas& C, double Cx, double Cy, double Rx, double Ry, std::uint32_t Colour) {
  for (int Y = 0; Y < C.P.H; ++Y)
    for (int X = 0; X < C.P.W; ++X) {
      double Dx = (X - Cx) / Rx, Dy = (Y - Cy) / Ry;
      if (Dx * Dx + Dy * Dy <= 1.0)
        Set(C, X, Y, Colour);
    }
}

void Ball(TCanvas& C, double Cx, double Cy, double R, std::uint32_t Base, std::uint32_t Light,
          std::uint32_t Dark) {
  for (int Y = 0; Y < C.P.H; ++Y)
    for (int X = 0; X < C.P.W; ++X) {
      double Dx = X - Cx, Dy = Y - Cy;
      if (Dx * Dx + Dy * Dy > R * R - 1) // no lone pixel at the four tips
        continue;
      double Lx = Dx + 0.4 * R, Ly = Dy + 0.4 * R;
      double Sx = Dx + 0.3 * R, Sy = Dy + 0.3 * R;
      std::uint32_t Colour = Base;
      // With R = 10, offset (6, 6) gives Sx = Sy = 9 and 162 > 90, so Dark; (-4, -4) gives Lx = Ly
      // = 0, so Light; the centre passes neither test and stays Base.
      if (Sx * Sx + Sy * Sy > 0.9 * R * R)
        Colour = Dark;
      else if (Lx * Lx + Ly * Ly < 0.16 * R * R)
        Colour = Light;
      Set(C, X, Y, Colour);
    }
}

void Line(TCanvas& C, double X0, double Y0, double X1, double Y1, int Thick, std::uint32_t Colour) {
  // The extra step keeps Steps at least 1, so a line of no length still draws its dot instead of
  // dividing by zero.
  int Steps = int(std::ceil(std::max(std::abs(X1 - X0), std::abs(Y1 - Y0)))) + 1;
  for (int K = 0; K <= Steps; ++K) {
    double T = double(K) / Steps;
    int X = int(std::lround(X0 + (X1 - X0) * T));
    int Y = int(std::lround(Y0 + (Y1 - Y0) * T));
    // An even Thick puts the spare pixel right and below: 2 covers X to X + 1, 3 covers X - 1 to X
    // + 1.
    Rect(C, X - (Thick - 1) / 2, Y - (Thick - 1) / 2, X + Thick / 2, Y + Thick / 2, Colour);
  }
}

void Outline(TCanvas& C, std::uint32_t Colour) {
  const TCanvas Was = C;
  auto Figure = [&](int X, int Y) {
    std::uint32_t P = Get(Was, X, Y);
    // Pixels already in Colour are not figure, so a second call with the same Colour does not
    // widen the ring.
    return P != C.Key && P != Colour;
  };
  for (int Y = 0; Y < C.P.H; ++Y)
    for (int X = 0; X < C.P.W; ++X)
      if (Get(Was, X, Y) == C.Key &&
          (Figure(X - 1, Y) || Figure(X + 1, Y) || Figure(X, Y - 1) || Figure(X, Y + 1)))
        Set(C, X, Y, Colour);
}

void FillPinholes(TCanvas& C, std::uint32_t Colour) {
  std::vector<char> Open(C.P.Pixels.size(), 0);
  std::vector<int> Todo;
  auto Visit = [&](int X, int Y) {
    if (Inside(C, X, Y) && !Open[Y * C.P.W + X] && Get(C, X, Y) == C.Key) {
      Open[Y * C.P.W + X] = 1;
      Todo.push_back(Y * C.P.W + X);
    }
  };
  for (int X = 0; X < C.P.W; ++X) {
    Visit(X, 0);
    Visit(X, C.P.H - 1);
  }
  for (int Y = 0; Y < C.P.H; ++Y) {
    Visit(0, Y);
    Visit(C.P.W - 1, Y);
  }
  while (!Todo.empty()) {
    int At = Todo.back();
    Todo.pop_back();
    int X = At % C.P.W, Y = At / C.P.W;
    Visit(X - 1, Y);
    Visit(X + 1, Y);
    Visit(X, Y - 1);
    Visit(X, Y + 1);
  }
  for (std::size_t K = 0; K < C.P.Pixels.size(); ++K)
    if (C.P.Pixels[K] == C.Key && !Open[K])
      C.P.Pixels[K] = Colour;
}

unsigned Hash(int X, int Y) {
  // Unsigned arithmetic wraps, so negative positions and large products are well defined.
  unsigned H = unsigned(X) * 73856093u ^ unsigned(Y) * 19349663u;
  H ^= H >> 13;
  H *= 0x5bd1e995u;
  return H ^ (H >> 15);
}
