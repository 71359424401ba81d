// SPDX-License-Identifier: Zlib
// Reading the X server's screen back to check what a present showed: the
// present test and the frame benchmark both make sure the window shows our
// pixels exactly.
#pragma once

#include "platform/graphics.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

// A channel of a screen pixel as 8 bits, and how far from the 8 bits it was
// made from it may be (the channel's rounding, none for an 8-bit channel).
struct TScreenChannel {
  int Shift = 0;
  unsigned long Max = 0;
  int Tolerance = 0;
  explicit TScreenChannel(unsigned long Mask) {
    Shift = Mask ? std::countr_zero(Mask) : 0;
    Max = Mask >> Shift;
    Tolerance = Max >= 255 || Max == 0 ? 0 : int(255 / Max / 2 + 1);
  }
  bool Shows(unsigned long Pixel, std::uint32_t Want8) const {
    const unsigned long V = Max ? (Pixel >> Shift & Max) * 255 / Max : 0;
    return std::abs(int(V) - int(Want8)) <= Tolerance;
  }
};

// The first pixel where the screen of D does not show Image at (Left, Top),
// or "" when it shows it pixel for pixel (on a screen of fewer bits a
// channel, as near as they hold). The screen is read with one request; a
// 32-bit XRGB screen in this machine's byte order is compared a row at a
// time, any other pixel by pixel.
inline std::string ScreenDifference(Display* D, const TBitmap& Image, int Left, int Top) {
  XImage* Shown = XGetImage(D, DefaultRootWindow(D), Left, Top, unsigned(Image.Width()),
                            unsigned(Image.Height()), AllPlanes, ZPixmap);
  if (!Shown)
    return "the screen cannot be read";
  const int Native = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  const bool Rows = Shown->bits_per_pixel == 32 && Shown->byte_order == Native &&
                    Shown->red_mask == 0xFF0000 && Shown->green_mask == 0xFF00 &&
                    Shown->blue_mask == 0xFF;
  const TScreenChannel Red(Shown->red_mask), Green(Shown->green_mask), Blue(Shown->blue_mask);
  const std::size_t RowBytes = std::size_t(Image.Width()) * 4;
  std::string Diff;
  for (int Y = 0; Y < Image.Height() && Diff.empty(); ++Y) {
    const std::uint32_t* Want = Image.ScanLine(Y);
    const char* Row = Shown->data + std::size_t(Y) * std::size_t(Shown->bytes_per_line);
    // A row that matches byte for byte matches; a row that does not may
    // still differ only in the unused top byte of its pixels.
    if (Rows && std::memcmp(Row, Want, RowBytes) == 0)
      continue;
    for (int X = 0; X < Image.Width() && Diff.empty(); ++X) {
      bool Same;
      if (Rows) {
        std::uint32_t Got;
        std::memcpy(&Got, Row + std::size_t(X) * 4, 4);
        Same = (Got & 0xFFFFFF) == (Want[X] & 0xFFFFFF);
      } else {
        const unsigned long Got = XGetPixel(Shown, X, Y);
        Same = Red.Shows(Got, Want[X] >> 16 & 0xFF) && Green.Shows(Got, Want[X] >> 8 & 0xFF) &&
               Blue.Shows(Got, Want[X] & 0xFF);
      }
      if (!Same)
        Diff = "window pixel (" + std::to_string(X) + ", " + std::to_string(Y) + ")";
    }
  }
  XDestroyImage(Shown);
  return Diff;
}

// The same, read again until the screen shows Image or a second has passed:
// an XShm present returns before the server has drawn it, and this reader's
// connection may be served before the presenting one.
inline std::string ScreenShows(Display* D, const TBitmap& Image, int Left, int Top) {
  std::string Diff = ScreenDifference(D, Image, Left, Top);
  for (int Try = 0; Try < 200 && !Diff.empty(); ++Try) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Diff = ScreenDifference(D, Image, Left, Top);
  }
  return Diff;
}
