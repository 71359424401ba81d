// The BMP decoder behind TBitmap::LoadFromFile. It never trusts the bytes:
// every size, offset and index is checked before it is used.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// A decoded picture: Width x Height pixels, 0x00RRGGBB, rows top to bottom.
struct TDecodedBmp {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;
};

// Decodes a whole BMP file. An empty input gives an empty picture. Raises
// EInvalidGraphic, EReadError or EOutOfResources; see bmp.cpp for which
// faults raise which. An allocation the system refuses raises
// EOutOfResources too.
TDecodedBmp DecodeBmp(std::span<const std::uint8_t> File);

// Encodes W x H pixels (0x00RRGGBB, rows top to bottom) as a 24-bit BMP file;
// no bytes for an empty picture. Raises ERangeError when Pixels does not hold
// W x H pixels, EOutOfResources past the image size limits or when the
// system cannot give the memory.
std::vector<std::uint8_t> EncodeBmp24(int W, int H, std::span<const std::uint32_t> Pixels);
