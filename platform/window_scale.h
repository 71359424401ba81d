// SPDX-License-Identifier: Zlib
// Showing a form's pixels at a whole multiple of their size (TDesktopOptions::
// Scale, desktop.h), the same for every desktop backend: where the window
// goes, which scale fits, the pixels and rectangles it presents, and where a
// press lands. Nothing here knows a window system.
#pragma once

#include "platform/graphics.h"

#include <cstdint>
#include <vector>

// The largest scale from 1 to MaxScale at which a window of Width x Height
// (its pixels at scale 1) plus a frame of FrameW x FrameH fits a work area
// of WorkW x WorkH; 1 when none does.
int FittingScale(int Width, int Height, int FrameW, int FrameH, int WorkW, int WorkH);

// The rectangle of a window of Width x Height wanted at (Left, Top), moved
// onto Work as far as it fits there (to Work's left or top edge when it is
// larger): where a scaled window goes, Scale times its designed place.
TRect OntoWork(int Left, int Top, int Width, int Height, const TRect& Work);

// The form pixel a press at window pixel V (X or Y) of a window at Scale is:
// every pixel of the Scale x Scale square shows that one.
int UnscaledPress(int V, int Scale);

// The pixels of a window at Scale: Image's, each a Scale x Scale square.
class TScaledPixels {
public:
  // Brings the window pixels under the rectangles of D, Image's damage, up
  // to Image (all of them when D.All or Image's size changed) and turns D
  // into the window's rectangles.
  void Update(const TBitmap& Image, int Scale, TDamage& D);
  const std::uint32_t* Pixels() const { return Out.data(); }
  int Width() const { return W; }
  int Height() const { return H; }

private:
  std::vector<std::uint32_t> Out;
  int W = 0;
  int H = 0;
};
