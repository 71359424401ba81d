// SPDX-License-Identifier: Zlib
// Presenting a window's changed rectangles with plain XPutImage, where the
// XShm present (xshm_present.h) cannot be used: a screen that is not 24-bit
// (16-bit), a display on another machine, or TILEWALK_NO_XSHM set.
//
// SDL's own window surface would do it too, but on a server with MIT-SHM
// SDL 2.26 puts that surface in a shared memory segment of mode 0777: any
// user of the machine may attach it, read the game's frames and write into
// them. Here the pixels go to the server on the connection itself and no
// segment is made at all. Pixels are converted to the window's format (any
// TrueColor or DirectColor visual of 16 or 32 bits a pixel, others through
// Xlib's XPutPixel); a 32-bit XRGB8888 window takes them as they are.
//
// LIMITATIONS: a window whose visual is neither TrueColor nor DirectColor (an
// 8-bit palette screen) is refused; the backend then presents through SDL's
// window surface.
#pragma once

#include "platform/graphics.h"

#include <X11/Xlib.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One window's image on SDL's connection, in the window's pixel format.
struct TPutWindow {
  Display* D = nullptr; // SDL's connection, not ours to close
  Window Target = 0;
  GC Gc = nullptr;
  XImage* Image = nullptr;              // over Converted, or over the pixels presented (Direct)
  bool Direct = false;                  // the window's pixels are XRGB8888 words: no conversion
  std::vector<std::uint32_t> Converted; // Image's pixels when not Direct
  std::array<std::uint32_t, 256> Red{}, Green{}, Blue{}; // a channel's 8 bits as the window's
  ~TPutWindow();
};
using TPutWindowPtr = std::unique_ptr<TPutWindow>;

// A presenter for the window Target of SDL's connection D, Width x Height
// pixels; null, with Why saying why, for a visual it cannot write.
TPutWindowPtr OpenPutWindow(Display* D, Window Target, int Width, int Height, std::string& Why);
// Shows the rectangles Damage of Pixels (Width x Height, XRGB8888, rows of
// Width) at the same place in the window, all of Pixels when Damage.All;
// what lies outside the window is left out. Returns once the requests are
// sent, before the server has drawn them.
void PutPresent(TPutWindow& W, const std::uint32_t* Pixels, int Width, int Height,
                const TDamage& Damage);
