// SPDX-License-Identifier: Zlib
// The BMP decoder behind TBitmap::LoadFromFile. It never trusts the bytes:
// every size, offset and index is checked before it is used.
#pragma once

#include "platform/graphics.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The reader's contract. Which fault raises which error (a file is never
// trusted, so every case below is a clear error, not a crash or an
// unbounded allocation). The checks run in this order; a file with several
// faults gets the first's.
//
//   0 bytes                                    -> an empty picture (0 x 0)
//   ends within the 14-byte file header        -> EReadError
//   no "BM" signature                          -> EInvalidGraphic
//   info header size not 12, 16..64, 108, 124  -> EInvalidGraphic
//   ends within the info header                -> EReadError
//   plane count other than 1                   -> EInvalidGraphic
//   compression other than BI_RGB, BI_RLE8,
//     BI_RLE4, BI_BITFIELDS, BI_ALPHABITFIELDS
//     (JPEG, PNG, OS/2 Huffman or RLE24)       -> EInvalidGraphic
//   bit count not 1, 2, 4, 8, 16, 24, 32, or
//     one its compression does not allow       -> EInvalidGraphic
//   width <= 0, height 0                       -> EInvalidGraphic
//   top-down (negative height) RLE             -> EInvalidGraphic
//   a side above MaxImageSide or an area
//     above MaxImagePixels (graphics.h)        -> EOutOfResources
//   ends within the masks after a 40-byte
//     BI_BITFIELDS header                      -> EReadError
//   a colour mask with a gap in its bits       -> EInvalidGraphic
//   ends within the colour table               -> EReadError
//   pixel data offset past the end             -> EReadError
//   RLE picture larger than its compressed
//     bytes can plausibly cover (RleCoverage,
//     below)                                   -> EInvalidGraphic
//   uncompressed pixel data cut short          -> EReadError
//
// Tolerated, because real writers produce them: a file size, image size,
// resolution or important-colour count that is wrong; a colour-used count
// above 2^bits (only 2^bits entries are read); a colour table shorter than
// it claims when the pixel data offset says so; a pixel data offset of 0 or
// inside the headers (the pixels then follow the colour table); a missing
// pad after the last row; a palette index beyond the colour table (black).
//
// RLE pictures: runs and absolute runs are clipped at the row's end, codes
// that move below the last row end the picture, and compressed data that
// ends without an end-of-bitmap code ends the picture where it stops (as
// Windows shows a cut RLE file). Pixels the codes never set take the colour
// of palette index 0, which is what a zeroed Windows DIB holds for them.

// ---- Limits -----------------------------------------------------------------

// The most bytes read of a picture file: the largest pixel data (32 bits a
// pixel) and room for headers and a colour table. Only this much of a
// longer file is read; the decoder finds what is then missing.
constexpr std::size_t MaxPictureFileBytes =
    std::size_t(MaxImagePixels) * 4 + (std::size_t(1) << 20);

// An RLE picture may not claim more pixels than its compressed bytes can
// plausibly cover: each 2-byte code sets a run of at most 255 pixels or ends
// a row, plus RleFreePixels for small pictures. Delta and end-of-bitmap
// codes can leave more unset, but a picture made mostly of them is not worth
// the memory: a 100-byte file never gets a 16 MiB picture allocated.
constexpr std::int64_t RleFreePixels = std::int64_t(1) << 16;
constexpr std::int64_t RleCoverage(std::int64_t CodeBytes, std::int64_t Width) {
  return RleFreePixels + (CodeBytes / 2 + 1) * (Width > 255 ? Width : 255);
}

// ---- Decoding and encoding ------------------------------------------------------

// A decoded picture: Width x Height pixels, 0x00RRGGBB, rows top to bottom.
struct TDecodedBmp {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;
};

// Decodes a whole BMP file. An empty input gives an empty picture; a fault
// raises as the table above says, and an allocation the system refuses
// raises EOutOfResources too.
TDecodedBmp DecodeBmp(std::span<const std::uint8_t> File);

// Encodes W x H pixels (0x00RRGGBB, rows top to bottom) as a 24-bit BMP file;
// no bytes for an empty picture. Raises ERangeError when Pixels does not hold
// W x H pixels, EOutOfResources past the image size limits or when the
// system cannot give the memory.
std::vector<std::uint8_t> EncodeBmp24(int W, int H, std::span<const std::uint32_t> Pixels);
