// SPDX-License-Identifier: Zlib
#include "game/game.h"

#include <algorithm>
#include <limits>

std::unique_ptr<TBitmap> Marker;
int MarkX = 0;
int MarkY = 0;

namespace {

// The frame draws the marker at (MarkX - MarkerOffsetX, MarkY -
// MarkerOffsetY); keeping a press this far from the bottom of the int range
// keeps that sum defined.
constexpr int LowestMark = std::numeric_limits<int>::min() + MarkerOffsetY;

} // namespace

void MakeMarker() {
  Marker = std::make_unique<TBitmap>();
  Marker->SetWidth(MarkerSize);
  Marker->SetHeight(MarkerSize);
  TCanvas& C = Marker->Canvas;
  C.MoveTo(0, MarkerCentre);
  C.LineTo(MarkerSize, MarkerCentre);
  C.MoveTo(MarkerCentre, 0);
  C.LineTo(MarkerCentre, MarkerSize);
}

void HideMarker() {
  MarkX = -25;
  MarkY = -25;
}

void ResetMouse() {
  Marker.reset();
  MarkX = MarkY = 0;
}

void TMainForm::FormMouseDown(TObject&, TMouseButton Button, TShiftState, int X, int Y) {
  if (Button == mbLeft) {
    // A press at the hero's own X keeps the walk it is on.
    if (X != HeroX) {
      TargetX = X;
      GoLeft = HeroX >= X;
    }
    MarkX = std::max(X, LowestMark);
    MarkY = std::max(Y, LowestMark);
  } else if (Button == mbRight && !InAir) {
    // InAir changes only in the motion step, so presses between two frames
    // all lift the hero; the lift stops at the bottom of the int range.
    HeroY = HeroY < std::numeric_limits<int>::min() + JumpLift ? std::numeric_limits<int>::min()
                                                               : HeroY - JumpLift;
  }
}
