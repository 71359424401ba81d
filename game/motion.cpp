// SPDX-License-Identifier: Zlib
#include "game/game.h"

#include <algorithm>
#include <cstdint>
#include <limits>

int TargetX = 0;
bool GoLeft = false;
bool InAir = false;

void ResetMotion() {
  TargetX = 0;
  GoLeft = InAir = false;
}

namespace {

// Positions are 32-bit, but a hero walking away from its target on the
// first or the last screen never comes back, so every sum below is formed in
// 64 bits and only stored back clamped to the int range.
using TWide = std::int64_t;

constexpr TWide IntMin = std::numeric_limits<int>::min();
constexpr TWide IntMax = std::numeric_limits<int>::max();

int Clamped(TWide V) {
  return static_cast<int>(std::clamp(V, IntMin, IntMax));
}

// The cell under buffer point (X, Y) is solid. Cells the map does not have
// (above it, below it, left or right of it) read as free, so the hero rises
// above the top row, drops out of the bottom and walks off either end.
bool Solid(TWide X, TWide Y) {
  // Integer division truncates toward zero, as cell arithmetic requires.
  const TWide Col = X / CellSize + Map.ViewCol;
  const TWide Row = Y / CellSize + Map.ViewRow;
  if (Col < 0 || Col > Map.LastCol || Col >= static_cast<TWide>(Map.Blocks.size()))
    return false;
  const std::vector<std::int16_t>& Column = Map.Blocks[static_cast<std::size_t>(Col)];
  if (Row < 0 || Row > Map.LastRow || Row >= static_cast<TWide>(Column.size()))
    return false;
  return Column[static_cast<std::size_t>(Row)] == 1;
}

// (V div 50) * 50 + Offset: V's cell start plus an offset into it.
int Snapped(int V, int Offset) {
  return Clamped(TWide(V) / CellSize * CellSize + Offset);
}

} // namespace

void WalkHero() {
  // The direction is GoLeft's alone: a hero on the wrong side of its target
  // walks away from it. At the end of the int range it stays put.
  if (HeroX == TargetX)
    return;
  if (GoLeft) {
    HeroDir = WalkLeftStrip;
    HeroX = Clamped(TWide(HeroX) - 1);
  } else {
    HeroDir = WalkRightStrip;
    HeroX = Clamped(TWide(HeroX) + 1);
  }
}

void MoveHero() {
  // 1. Fall-out: back to the top at the same X.
  if (GetBufferHeight() < TWide(HeroY) + HeroSize)
    HeroY = 0;

  // 2. Screen advance, unless this is the last screen. A view beyond the map
  // (a level whose width is no whole number of screens) goes on advancing,
  // but never past the int range.
  if (TWide(GetBufferWidth()) - CellSize < HeroX &&
      TWide(Map.ViewCol) + ViewLastCol != Map.LastCol) {
    const TWide Next = TWide(Map.ViewCol) + ViewLastCol + 1;
    if (Next <= IntMax) {
      Map.ViewCol = static_cast<int>(Next);
      HeroX = 0;
      if (MainForm)
        MainForm->CreateBG();
    }
  }

  // 3. Right-hand wall: two pixels beyond the hero's last column, in the row
  // above its top and in its top row.
  if (Solid(TWide(HeroX) + HeroSize + 1, TWide(HeroY) - HeroSize) &&
      Solid(TWide(HeroX) + HeroSize + 1, HeroY))
    HeroX = Snapped(HeroX, HeroSize);
  else
    WalkHero();

  // 4. Left-hand wall: the hero's left edge, in its top row and in the row
  // just beneath it.
  if (Solid(HeroX, HeroY) && Solid(HeroX, TWide(HeroY) + HeroSize))
    HeroX = Snapped(HeroX, CellSize);
  else
    WalkHero();

  // 5. Ground: the second row beneath the hero, under its first column and
  // one pixel beyond its last.
  if (Solid(HeroX, TWide(HeroY) + HeroSize + 1) ||
      Solid(TWide(HeroX) + HeroSize, TWide(HeroY) + HeroSize + 1)) {
    HeroY = Snapped(HeroY, HeroSize);
    InAir = false;
  } else {
    HeroY = Clamped(TWide(HeroY) + FallStep);
    InAir = true;
  }
}
