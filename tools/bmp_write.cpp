// SPDX-License-Identifier: Zlib
#include "tools/bmp_write.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_RLE8 = 1;
constexpr std::uint32_t BI_RLE4 = 2;
constexpr std::uint32_t BI_BITFIELDS = 3;

struct TWriter {
  std::vector<std::uint8_t> Bytes;
  void U8(unsigned V) { Bytes.push_back(std::uint8_t(V)); }
  void U16(unsigned V) {
    U8(V & 0xFF);
    U8(V >> 8 & 0xFF);
  }
  void U32(std::uint32_t V) {
    U16(V & 0xFFFF);
    U16(V >> 16);
  }
  void I32(std::int32_t V) { U32(std::uint32_t(V)); }
  void Pad4() {
    while (Bytes.size() % 4 != 0)
      U8(0);
  }
};

// The picture's colours as a palette (first use first) and one index per pixel.
struct TIndexed {
  std::vector<std::uint32_t> Palette;
  std::vector<std::uint8_t> Index;
};

TIndexed ToIndexed(const TPicture& P, std::size_t MaxColours) {
  TIndexed R;
  R.Index.reserve(P.Pixels.size());
  for (std::uint32_t C : P.Pixels) {
    auto It = std::find(R.Palette.begin(), R.Palette.end(), C);
    if (It == R.Palette.end()) {
      if (R.Palette.size() == MaxColours)
        throw std::runtime_error("picture has more than " + std::to_string(MaxColours) +
                                 " colours");
      R.Palette.push_back(C);
      It = R.Palette.end() - 1;
    }
    R.Index.push_back(std::uint8_t(It - R.Palette.begin()));
  }
  return R;
}

// Rows of indices, bottom row first, as the codes of BI_RLE8: runs of equal
// pixels as encoded runs, stretches of three or more differing pixels as
// absolute runs, and an end-of-line code after every row.
std::vector<std::uint8_t> EncodeRle8(const TPicture& P, const TIndexed& I) {
  TWriter W;
  for (int Y = P.H - 1; Y >= 0; --Y) {
    const std::uint8_t* Row = &I.Index[std::size_t(Y) * P.W];
    int X = 0;
    while (X < P.W) {
      int Run = 1;
      while (X + Run < P.W && Run < 255 && Row[X + Run] == Row[X])
        ++Run;
      if (Run >= 2) {
        W.U8(Run);
        W.U8(Row[X]);
        X += Run;
        continue;
      }
      // A literal stretch ends where two equal pixels begin.
      int Lit = 1;
      while (X + Lit < P.W && Lit < 255 && !(X + Lit + 1 < P.W && Row[X + Lit] == Row[X + Lit + 1]))
        ++Lit;
      if (Lit < 3) {
        for (int K = 0; K < Lit; ++K) {
          W.U8(1);
          W.U8(Row[X + K]);
        }
      } else {
        W.U8(0);
        W.U8(Lit);
        for (int K = 0; K < Lit; ++K)
          W.U8(Row[X + K]);
        if (Lit % 2 != 0)
          W.U8(0);
      }
      X += Lit;
    }
    W.U8(0);
    W.U8(Y == 0 ? 1 : 0); // end of bitmap after the top row, else end of line
  }
  return W.Bytes;
}

// As EncodeRle8 for BI_RLE4: an encoded run alternates two indices, so a run
// of one colour is written with both nibbles the same.
std::vector<std::uint8_t> EncodeRle4(const TPicture& P, const TIndexed& I) {
  TWriter W;
  for (int Y = P.H - 1; Y >= 0; --Y) {
    const std::uint8_t* Row = &I.Index[std::size_t(Y) * P.W];
    int X = 0;
    while (X < P.W) {
      int Run = 1;
      while (X + Run < P.W && Run < 255 && Row[X + Run] == Row[X])
        ++Run;
      if (Run >= 3 || X + Run == P.W) {
        W.U8(Run);
        W.U8(Row[X] << 4 | Row[X]);
        X += Run;
        continue;
      }
      int Lit = 1;
      while (X + Lit < P.W && Lit < 252 &&
             !(X + Lit + 2 < P.W && Row[X + Lit] == Row[X + Lit + 1] &&
               Row[X + Lit] == Row[X + Lit + 2]))
        ++Lit;
      if (Lit < 3) {
        W.U8(Lit);
        W.U8(Row[X] << 4 | (Lit > 1 ? Row[X + 1] : 0));
      } else {
        W.U8(0);
        W.U8(Lit);
        int Bytes = (Lit + 1) / 2;
        for (int K = 0; K < Bytes; ++K) {
          int A = Row[X + 2 * K];
          int B = 2 * K + 1 < Lit ? Row[X + 2 * K + 1] : 0;
          W.U8(A << 4 | B);
        }
        if (Bytes % 2 != 0)
          W.U8(0);
      }
      X += Lit;
    }
    W.U8(0);
    W.U8(Y == 0 ? 1 : 0);
  }
  return W.Bytes;
}

// Uncompressed rows of Bits per pixel (4, 8, 24 or 32), each padded to four bytes.
std::vector<std::uint8_t> EncodeRows(const TPicture& P, const TIndexed* I, int Bits, bool TopDown) {
  TWriter W;
  for (int K = 0; K < P.H; ++K) {
    int Y = TopDown ? K : P.H - 1 - K;
    for (int X = 0; X < P.W; ++X) {
      std::size_t At = std::size_t(Y) * P.W + X;
      std::uint32_t C = P.Pixels[At];
      switch (Bits) {
      case 4:
        if (X % 2 == 0)
          W.U8(I->Index[At] << 4);
        else
          W.Bytes.back() |= I->Index[At];
        break;
      case 8:
        W.U8(I->Index[At]);
        break;
      case 24:
        W.U8(C & 0xFF);
        W.U8(C >> 8 & 0xFF);
        W.U8(C >> 16 & 0xFF);
        break;
      default:
        W.U32(C); // the masks name the low three bytes; the top one is left 0
        break;
      }
    }
    W.Pad4();
  }
  return W.Bytes;
}

struct TLayout {
  std::uint32_t HeaderSize = 40;
  int Bits = 24;
  std::uint32_t Compression = BI_RGB;
  bool TopDown = false;
  bool Masks = false;
  int PaletteEntrySize = 4;
};

std::vector<std::uint8_t> Assemble(const TPicture& P, const TLayout& L,
                                   const std::vector<std::uint32_t>& Palette,
                                   const std::vector<std::uint8_t>& Pixels) {
  std::uint32_t PaletteBytes = std::uint32_t(Palette.size()) * L.PaletteEntrySize;
  std::uint32_t MaskBytes = L.Masks ? 12 : 0;
  std::uint32_t Offset = 14 + L.HeaderSize + MaskBytes + PaletteBytes;
  TWriter W;
  W.U8('B');
  W.U8('M');
  W.U32(Offset + std::uint32_t(Pixels.size()));
  W.U32(0);
  W.U32(Offset);
  W.U32(L.HeaderSize);
  if (L.HeaderSize == 12) {
    W.U16(P.W);
    W.U16(P.H);
    W.U16(1);
    W.U16(L.Bits);
  } else {
    W.I32(P.W);
    W.I32(L.TopDown ? -P.H : P.H);
    W.U16(1);
    W.U16(L.Bits);
    W.U32(L.Compression);
    W.U32(std::uint32_t(Pixels.size()));
    W.I32(2835); // 72 dots per inch
    W.I32(2835);
    W.U32(std::uint32_t(Palette.size()));
    W.U32(std::uint32_t(Palette.size()));
    if (L.HeaderSize >= 108) {
      // V4 and V5: masks, colour space "sRGB", empty end points and gammas.
      W.U32(0x00FF0000);
      W.U32(0x0000FF00);
      W.U32(0x000000FF);
      W.U32(0);
      W.U32(0x73524742);
      for (int K = 0; K < 12; ++K)
        W.U32(0);
    }
    if (L.HeaderSize >= 124) {
      W.U32(4); // rendering intent: graphics
      W.U32(0); // no profile
      W.U32(0);
      W.U32(0);
    }
    if (L.Masks) {
      W.U32(0x00FF0000);
      W.U32(0x0000FF00);
      W.U32(0x000000FF);
    }
  }
  for (std::uint32_t C : Palette) {
    W.U8(C & 0xFF);
    W.U8(C >> 8 & 0xFF);
    W.U8(C >> 16 & 0xFF);
    if (L.PaletteEntrySize == 4)
      W.U8(0);
  }
  W.Bytes.insert(W.Bytes.end(), Pixels.begin(), Pixels.end());
  return W.Bytes;
}

} // namespace

std::vector<std::uint8_t> EncodePicture(const TPicture& P, TBmpForm Form) {
  switch (Form) {
  case TBmpForm::Rle8: {
    TIndexed I = ToIndexed(P, 256);
    return Assemble(P, {.Bits = 8, .Compression = BI_RLE8}, I.Palette, EncodeRle8(P, I));
  }
  case TBmpForm::Rle4: {
    TIndexed I = ToIndexed(P, 16);
    return Assemble(P, {.Bits = 4, .Compression = BI_RLE4}, I.Palette, EncodeRle4(P, I));
  }
  case TBmpForm::Pal4: {
    TIndexed I = ToIndexed(P, 16);
    return Assemble(P, {.Bits = 4}, I.Palette, EncodeRows(P, &I, 4, false));
  }
  case TBmpForm::Pal8Core: {
    TIndexed I = ToIndexed(P, 256);
    // A core header's palette has exactly 2^bits entries of three bytes.
    I.Palette.resize(256, 0);
    return Assemble(P, {.HeaderSize = 12, .Bits = 8, .PaletteEntrySize = 3}, I.Palette,
                    EncodeRows(P, &I, 8, false));
  }
  case TBmpForm::Pal8V5: {
    TIndexed I = ToIndexed(P, 256);
    return Assemble(P, {.HeaderSize = 124, .Bits = 8}, I.Palette, EncodeRows(P, &I, 8, false));
  }
  case TBmpForm::Rgb24:
    return Assemble(P, {.Bits = 24}, {}, EncodeRows(P, nullptr, 24, false));
  case TBmpForm::Rgb24TopDown:
    return Assemble(P, {.Bits = 24, .TopDown = true}, {}, EncodeRows(P, nullptr, 24, true));
  case TBmpForm::Bitfields32:
    return Assemble(P, {.Bits = 32, .Compression = BI_BITFIELDS, .Masks = true}, {},
                    EncodeRows(P, nullptr, 32, false));
  }
  throw std::runtime_error("unknown picture form");
}
