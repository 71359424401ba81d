// SPDX-License-Identifier: Zlib
#include "bench/bmp_files.h"

namespace {

// Builds BMP files in memory, low byte first. Both makers begin with the same headers, whose file
// size is still zero, append the rows from the bottom up, and call PatchSize last, because it
// takes the size from the finished vector.
void Put16(std::vector<std::uint8_t>& B, unsigned V) {
  B.push_back(std::uint8_t(V));
  B.push_back(std::uint8_t(V >> 8));
}

void Put32(std::vector<std::uint8_t>& B, std::uint32_t V) {
  Put16(B, V & 0xFFFF);
  Put16(B, V >> 16);
}

// File header and BITMAPINFOHEADER; the file size is patched in at the end.
std::vector<std::uint8_t> Headers(int W, int H, int Bits, int Compression, int Colours) {
  std::vector<std::uint8_t> B;
  B.push_back('B');
  B.push_back('M');
  Put32(B, 0);
  Put32(B, 0);
  // Offset of the pixels: 54 without a palette, 1078 with 256 colours.
  Put32(B, 14 + 40 + 4 * Colours);
  Put32(B, 40);
  Put32(B, std::uint32_t(W));
  Put32(B, std::uint32_t(H));
  Put16(B, 1);
  Put16(B, unsigned(Bits));
  Put32(B, std::uint32_t(Compression));
  Put32(B, 0);
  Put32(B, 2835);
  Put32(B, 2835);
  Put32(B, std::uint32_t(Colours));
  Put32(B, 0);
  return B;
}

void PatchSize(std::vector<std::uint8_t>& B) {
  std::uint32_t Size = std::uint32_t(B.size());
  for (int I = 0; I < 4; ++I)
    B[2 + I] = std::uint8_t(Size >> (8 * I));
}

} // namespace

std::vector<std::uint8_t> MakeBmp24(int W, int H, std::span<const std::uint32_t> Pixels) {
  std::vector<std::uint8_t> B = Headers(W, H, 24, 0, 0);
  // Each row fills a multiple of four bytes: W = 5 gives 15 bytes and Pad 1. The outer % 4 turns 4
  // into 0 when W * 3 already divides.
  const int Pad = (4 - W * 3 % 4) % 4;
  for (int Y = H - 1; Y >= 0; --Y) {
    for (int X = 0; X < W; ++X) {
      std::uint32_t P = Pixels[std::size_t(Y) * W + X];
      B.push_back(std::uint8_t(P));
      B.push_back(std::uint8_t(P >> 8));
      B.push_back(std::uint8_t(P >> 16));
    }
    B.insert(B.end(), Pad, 0);
  }
  PatchSize(B);
  return B;
}

std::vector<std::uint8_t> MakeBmpRle8(int W, int H, std::span<const std::uint8_t> Indices,
                                      std::span<const std::uint32_t, 256> Palette) {
  std::vector<std::uint8_t> B = Headers(W, H, 8, 1, 256);
  for (std::uint32_t C : Palette)
    Put32(B, C);
  for (int Y = H - 1; Y >= 0; --Y) {
    const std::uint8_t* Row = Indices.data() + std::size_t(Y) * W;
    int X = 0;
    while (X < W) {
      int Run = 1;
      // The count is one byte, so 600 equal pixels become runs of 255, 255 and 90.
      while (X + Run < W && Run < 255 && Row[X + Run] == Row[X])
        ++Run;
      if (Run >= 2) {
        B.push_back(std::uint8_t(Run));
        B.push_back(Row[X]);
        X += Run;
        continue;
      }
      // Literal bytes up to the next run of two (absolute mode needs three or more).
      int N = 1;
      while (X + N < W && N < 255 && !(X + N + 1 < W && Row[X + N] == Row[X + N + 1]))
        ++N;
      // After a zero byte, 0, 1 and 2 are escape codes rather than lengths, so one or two literals
      // go out as runs of one.
      if (N < 3) {
        for (int I = 0; I < N; ++I) {
          B.push_back(1);
          B.push_back(Row[X + I]);
        }
      } else {
        B.push_back(0);
        B.push_back(std::uint8_t(N));
        B.insert(B.end(), Row + X, Row + X + N);
        // Absolute data is padded to an even length; N leaves the pad byte out.
        if (N % 2)
          B.push_back(0);
      }
      X += N;
    }
    B.push_back(0);
    B.push_back(Y == 0 ? 1 : 0); // end of bitmap after the top row, else end of line
  }
  PatchSize(B);
  return B;
}
