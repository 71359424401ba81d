// SPDX-License-Identifier: Zlib
#include "tools/canvas.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr int Base = 32; // the icon is drawn once at this size, then resampled

// The hero standing on a strip of the platform tile under a sky with a
// cloud, on a square with cut corners; Magenta is the see-through outside.
TPicture DrawBase() {
  TCanvas C = NewCanvas(Base, Base, Magenta);
  Rect(C, 0, 0, Base - 1, Base - 1, Sky);
  Ellipse(C, 26.5, 13.5, 4.6, 2.4, Mist);
  Ellipse(C, 25.5, 12.0, 2.6, 2.0, White);
  const TPicture Plat = MakePlat();
  for (int Y = 25; Y < Base; ++Y)
    for (int X = 0; X < Base; ++X)
      Set(C, X, Y, Plat.Pixels[std::size_t((Y - 25) * Plat.W + X)]);
  // Frame 0 of the walking strip, feet on row 24, just above the grass.
  const TPicture Hero = MakeWalkStrip(false);
  const std::uint32_t HeroKey = Hero.Pixels[std::size_t(1 * Hero.W + 3)];
  for (int Y = 0; Y < 25; ++Y)
    for (int X = 0; X < 25; ++X)
      if (std::uint32_t P = Hero.Pixels[std::size_t(Y * Hero.W + X)]; P != HeroKey)
        Set(C, X + 3, Y, P);
  // Cut corners, so the square reads as a tile rather than a screenshot.
  const int Cut[] = {3, 1, 1};
  for (int I = 0; I < 3; ++I)
    for (int X = 0; X < Cut[I]; ++X) {
      Set(C, X, I, Magenta);
      Set(C, Base - 1 - X, I, Magenta);
      Set(C, X, Base - 1 - I, Magenta);
      Set(C, Base - 1 - X, Base - 1 - I, Magenta);
    }
  return C.P;
}

} // namespace

std::vector<std::uint32_t> MakeIcon(int Size) {
  if (Size < 1 || Size > 1024)
    throw std::runtime_error("icon size out of range");
  const TPicture B = DrawBase();
  // Each output pixel averages the base pixels it covers, weighted by the
  // overlap: its alpha is the opaque share, its colour the average of the
  // opaque part only, so the see-through outside does not darken the rim.
  // Whole multiples of the base come out as plain blocks.
  std::vector<std::uint32_t> Out(std::size_t(Size) * std::size_t(Size));
  const double Step = double(Base) / Size;
  for (int Oy = 0; Oy < Size; ++Oy)
    for (int Ox = 0; Ox < Size; ++Ox) {
      double Sum[4] = {0, 0, 0, 0}; // alpha, red, green, blue
      const double Y0 = Oy * Step, Y1 = Y0 + Step, X0 = Ox * Step, X1 = X0 + Step;
      for (int Y = int(Y0); Y < Base && Y < Y1; ++Y)
        for (int X = int(X0); X < Base && X < X1; ++X) {
          const double W = (std::min(X1, X + 1.0) - std::max(X0, double(X))) *
                           (std::min(Y1, Y + 1.0) - std::max(Y0, double(Y)));
          const std::uint32_t P = B.Pixels[std::size_t(Y * Base + X)];
          if (P == Magenta)
            continue;
          Sum[0] += W;
          Sum[1] += W * double((P >> 16) & 0xff);
          Sum[2] += W * double((P >> 8) & 0xff);
          Sum[3] += W * double(P & 0xff);
        }
      const double Area = Step * Step;
      std::uint32_t A = std::uint32_t(Sum[0] / Area * 255 + 0.5);
      std::uint32_t Pixel = A << 24;
      if (Sum[0] > 0)
        for (int Ch = 1; Ch < 4; ++Ch)
          Pixel |= std::uint32_t(std::min(255.0, Sum[Ch] / Sum[0] + 0.5)) << (8 * (3 - Ch));
      Out[std::size_t(Oy) * std::size_t(Size) + std::size_t(Ox)] = Pixel;
    }
  return Out;
}
