// SPDX-License-Identifier: Zlib
#include "bench/sdl_peer.h"

#include "bench/compare.h"

#include <cstdio>
#include <cstring>

// Makes 32-bit surfaces, fills them from the game's bitmaps and checks a surface against a bitmap.
// NewSurface ends in Fail when SDL gives no surface, so SurfaceOf writes to the pixels without a
// check. CompareXrgb returns its finding as text and stops at the first difference.
TSurface NewSurface(int W, int H) {
  TSurface S(SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_XRGB8888));
  if (!S)
    Fail(std::string("SDL_CreateRGBSurfaceWithFormat: ") + SDL_GetError());
  SDL_FillRect(S.get(), nullptr, 0);
  return S;
}

TSurface SurfaceOf(const TBitmap& Image) {
  TSurface S = NewSurface(Image.Width(), Image.Height());
  // Copied row by row because the surface's pitch may be larger than Width * 4 bytes.
  for (int Y = 0; Y < Image.Height(); ++Y)
    std::memcpy(static_cast<std::uint8_t*>(S->pixels) + std::size_t(Y) * S->pitch,
                Image.ScanLine(Y), std::size_t(Image.Width()) * 4);
  // The key affects later blits only; the keyed pixels are still copied.
  if (Image.Transparent && Image.TransparentColor != clNone)
    SDL_SetColorKey(S.get(), SDL_TRUE, Image.TransparentColor);
  return S;
}

std::string CompareXrgb(const TBitmap& Image, SDL_Surface* S) {
  char Text[160];
  if (S->format->format != SDL_PIXELFORMAT_XRGB8888)
    return std::string("surface format ") + SDL_GetPixelFormatName(S->format->format);
  if (Image.Width() != S->w || Image.Height() != S->h) {
    std::snprintf(Text, sizeof Text, "size %d x %d, peer %d x %d", Image.Width(), Image.Height(),
                  S->w, S->h);
    return Text;
  }
  for (int Y = 0; Y < S->h; ++Y) {
    auto* Row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(S->pixels) +
                                                       std::size_t(Y) * S->pitch);
    for (int X = 0; X < S->w; ++X) {
      // The top byte is masked off on both sides, so FF102030 and 00102030 count as equal.
      std::uint32_t Ours = Image.ScanLine(Y)[X] & 0xFFFFFF, Peer = Row[X] & 0xFFFFFF;
      if (Ours != Peer) {
        std::snprintf(Text, sizeof Text, "pixel (%d, %d) is %06X, peer %06X", X, Y, unsigned(Ours),
                      unsigned(Peer));
        return Text;
      }
    }
  }
  return {};
}
