// Reading the X server's screen back to check what a present showed: the
// present test and the frame benchmark both make sure the window shows our
// pixels exactly.
#pragma once

#include "platform/graphics.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <string>
#include <thread>

// The first pixel where the screen of D does not show Image at (Left, Top),
// or "" when it shows it pixel for pixel.
inline std::string ScreenDifference(Display* D, const TBitmap& Image, int Left, int Top) {
  XImage* Shown = XGetImage(D, DefaultRootWindow(D), Left, Top, unsigned(Image.Width()),
                            unsigned(Image.Height()), AllPlanes, ZPixmap);
  if (!Shown)
    return "the screen cannot be read";
  std::string Diff;
  for (int Y = 0; Y < Image.Height() && Diff.empty(); ++Y)
    for (int X = 0; X < Image.Width() && Diff.empty(); ++X)
      if ((XGetPixel(Shown, X, Y) & 0xFFFFFF) != (Image.ScanLine(Y)[X] & 0xFFFFFF))
        Diff = "window pixel (" + std::to_string(X) + ", " + std::to_string(Y) + ")";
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
