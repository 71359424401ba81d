// SPDX-License-Identifier: Zlib
#include "platform/sdl/x11/xput_present.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Draws the changed rectangles of a 32-bit pixel buffer into an X11 window with XPutImage.
// OpenPutWindow reads the window's visual once and settles the path: Direct, where the image
// points at the caller's pixels, or converted, where ConvertRow fills the window's own buffer
// through one table per channel. PutPresent follows that choice on every call.
TPutWindowPtr Fail(std::string& Why, const char* Reason) {
  Why = Reason;
  return nullptr;
}

// A channel's 8 bits scaled to Mask's bits and put in place.
void ChannelTable(unsigned long Mask, std::array<std::uint32_t, 256>& Table) {
  // An empty mask gives Max 0 and so a table of zeros; countr_zero(0) would be the full width, too
  // far to shift.
  const int Shift = Mask ? std::countr_zero(Mask) : 0;
  const std::uint32_t Max = std::uint32_t(Mask >> Shift);
  // Adding 127 rounds to nearest: for mask 0xF800, Shift is 11 and Max 31, so V = 128 gives 4095 /
  // 255 = 16, stored as 0x8000.
  for (std::uint32_t V = 0; V < 256; ++V)
    Table[V] = ((V * Max + 127) / 255) << Shift;
}

// Row Y from X0 to X1 of Pixels into the image, in its format.
void ConvertRow(TPutWindow& W, const std::uint32_t* From, int Y, int X0, int X1) {
  XImage& I = *W.Image;
  const int Native = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  char* Row = I.data + std::size_t(Y) * std::size_t(I.bytes_per_line);
  auto Colour = [&](std::uint32_t P) {
    return W.Red[(P >> 16) & 0xFF] | W.Green[(P >> 8) & 0xFF] | W.Blue[P & 0xFF];
  };
  if (I.byte_order == Native && I.bits_per_pixel == 32) {
    for (int X = X0; X < X1; ++X) {
      const std::uint32_t C = Colour(From[X]);
      std::memcpy(Row + std::size_t(X) * 4, &C, 4);
    }
  } else if (I.byte_order == Native && I.bits_per_pixel == 16) {
    for (int X = X0; X < X1; ++X) {
      const std::uint16_t C = std::uint16_t(Colour(From[X]));
      std::memcpy(Row + std::size_t(X) * 2, &C, 2);
    }
  } else {
    // XPutPixel is slower but follows the image's own byte order and pixel size.
    for (int X = X0; X < X1; ++X)
      XPutPixel(&I, X, Y, Colour(From[X]));
  }
}

} // namespace

TPutWindow::~TPutWindow() {
  if (Image) {
    Image->data = nullptr; // Converted's, or the presented pixels: not Xlib's to free
    XDestroyImage(Image);
  }
  if (Gc)
    XFreeGC(D, Gc);
}

TPutWindowPtr OpenPutWindow(Display* D, Window Target, int Width, int Height, std::string& Why) {
  if (Width <= 0 || Height <= 0)
    return Fail(Why, "the window is empty");
  XWindowAttributes A{};
  if (!XGetWindowAttributes(D, Target, &A))
    return Fail(Why, "the window cannot be read");
  const Visual* V = A.visual;
  if (!V || (V->c_class != TrueColor && V->c_class != DirectColor))
    return Fail(Why, "the window is not TrueColor or DirectColor");
  auto W = std::make_unique<TPutWindow>();
  W->D = D;
  W->Target = Target;
  // The data stays null here: a converted image gets its buffer below, a direct one its pixels in
  // PutPresent.
  W->Image = XCreateImage(D, A.visual, unsigned(A.depth), ZPixmap, 0, nullptr, unsigned(Width),
                          unsigned(Height), 32, 0);
  if (!W->Image)
    return Fail(Why, "no image in the window's format");
  const int Native = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  W->Direct = W->Image->bits_per_pixel == 32 && W->Image->byte_order == Native &&
              V->red_mask == 0xFF0000 && V->green_mask == 0xFF00 && V->blue_mask == 0xFF;
  if (!W->Direct) {
    // Rounded up to whole words. Image->data points into this buffer, so it must not be resized
    // afterwards.
    W->Converted.resize((std::size_t(W->Image->bytes_per_line) * std::size_t(Height) + 3) / 4);
    W->Image->data = reinterpret_cast<char*>(W->Converted.data());
    ChannelTable(V->red_mask, W->Red);
    ChannelTable(V->green_mask, W->Green);
    ChannelTable(V->blue_mask, W->Blue);
  }
  W->Gc = XCreateGC(D, Target, 0, nullptr);
  return W;
}

void PutPresent(TPutWindow& W, const std::uint32_t* Pixels, int Width, int Height,
                const TDamage& Damage) {
  XImage& I = *W.Image;
  if (W.Direct) {
    // The image is the pixels themselves, as they lie now.
    I.data = reinterpret_cast<char*>(const_cast<std::uint32_t*>(Pixels));
    I.width = Width;
    I.height = Height;
    I.bytes_per_line = Width * 4;
  }
  // A converted image keeps the size it was opened with, so larger pixels are clipped here before
  // ConvertRow could write past its buffer.
  const int ImageW = std::min(Width, I.width);
  const int ImageH = std::min(Height, I.height);
  const TDamage Put = ClippedDamage(Damage, ImageW, ImageH);
  for (int K = 0; K < Put.Count; ++K) {
    const TRect& R = Put.Rects[std::size_t(K)];
    if (R.Width() <= 0 || R.Height() <= 0)
      continue;
    if (!W.Direct)
      for (int Y = R.Top; Y < R.Bottom; ++Y)
        ConvertRow(W, Pixels + std::size_t(Y) * std::size_t(Width), Y, R.Left, R.Right);
    // Xlib has copied or sent the pixels when this returns, so the caller may then change them.
    XPutImage(W.D, W.Target, W.Gc, &I, R.Left, R.Top, R.Left, R.Top, unsigned(R.Width()),
              unsigned(R.Height()));
  }
  // Sends the queued puts now, without waiting for the server to handle them.
  XFlush(W.D);
}
