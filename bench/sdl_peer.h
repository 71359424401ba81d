// SPDX-License-Identifier: Zlib
// SDL2 software surfaces for the peers of our drawing and decoding. The
// benchmarks are a measurement harness, not part of the game, so they (and
// platform/sdl/) are the only code that includes SDL; engine/, game/ and
// app/ never do.
#pragma once

#include "platform/graphics.h"

#include <SDL.h>

#include <memory>
#include <string>

struct TSurfaceFree {
  void operator()(SDL_Surface* S) const { SDL_FreeSurface(S); }
};
using TSurface = std::unique_ptr<SDL_Surface, TSurfaceFree>;

// A new W x H XRGB8888 surface, black.
TSurface NewSurface(int W, int H);
// An XRGB8888 surface holding a copy of Image's pixels; keyed on its
// TransparentColor when Image->Transparent is on.
TSurface SurfaceOf(const TBitmap& Image);
// Empty when Image's pixels equal those of S (colour bits only); otherwise a
// description of the first pixel that differs.
std::string CompareXrgb(const TBitmap& Image, SDL_Surface* S);
