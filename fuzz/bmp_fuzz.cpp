// SPDX-License-Identifier: Zlib
// Feeds arbitrary bytes to the BMP decoder. Every input must decode or raise
// one of our errors; a decoded picture must be as large as it says, within
// the limits, hold only real colours, and survive a trip through the encoder.
#include "platform/bmp.h"
#include "platform/errors.h"
#include "platform/graphics.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TDecodedBmp D;
  try {
    D = DecodeBmp(std::span<const std::uint8_t>(Data, Size));
  } catch (const Exception&) {
    return 0;
  }
  if (Size == 0) {
    if (D.Width != 0 || D.Height != 0 || !D.Pixels.empty())
      std::abort();
    return 0;
  }
  if (D.Width <= 0 || D.Height <= 0 || D.Width > MaxImageSide || D.Height > MaxImageSide ||
      std::int64_t(D.Width) * D.Height > MaxImagePixels ||
      D.Pixels.size() != std::size_t(D.Width) * std::size_t(D.Height))
    std::abort();
  for (std::uint32_t P : D.Pixels)
    if (P > 0xFFFFFF)
      std::abort();
  TDecodedBmp Again = DecodeBmp(EncodeBmp24(D.Width, D.Height, D.Pixels));
  if (Again.Width != D.Width || Again.Height != D.Height || Again.Pixels != D.Pixels)
    std::abort();
  return 0;
}
