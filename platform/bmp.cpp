// SPDX-License-Identifier: Zlib
// The BMP decoder and the 24-bit encoder.
//
// The reader's contract, which fault raises which error, is the table in
// bmp.h; the stages of ReadHeader below follow its order.
//
// Every check happens before the pixels are allocated, and every size is
// computed in 64 bits, so no header value can overflow the arithmetic.
#include "platform/bmp.h"

#include "platform/errors.h"
#include "platform/graphics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_RLE8 = 1;
constexpr std::uint32_t BI_RLE4 = 2;
constexpr std::uint32_t BI_BITFIELDS = 3;
constexpr std::uint32_t BI_ALPHABITFIELDS = 6;

constexpr std::size_t FileHeaderSize = 14;
constexpr std::uint32_t CoreHeaderSize = 12;
constexpr std::uint32_t InfoHeaderSize = 40;
constexpr std::uint32_t MaxHeaderSize = 124;

std::uint16_t U16(const std::uint8_t* P) {
  return std::uint16_t(P[0] | (P[1] << 8));
}
std::uint32_t U32(const std::uint8_t* P) {
  return std::uint32_t(P[0]) | (std::uint32_t(P[1]) << 8) | (std::uint32_t(P[2]) << 16) |
         (std::uint32_t(P[3]) << 24);
}
std::uint64_t U64(const std::uint8_t* P) {
  return std::uint64_t(U32(P)) | (std::uint64_t(U32(P + 4)) << 32);
}
std::int32_t I32(const std::uint8_t* P) {
  return std::int32_t(U32(P));
}

void Put16(std::uint8_t* P, std::uint32_t V) {
  P[0] = std::uint8_t(V);
  P[1] = std::uint8_t(V >> 8);
}
void Put32(std::uint8_t* P, std::uint32_t V) {
  Put16(P, V);
  Put16(P + 2, V >> 16);
}

// Everything the headers say, in one form whatever header the file has.
struct THeader {
  std::int64_t Width = 0;
  std::int64_t Height = 0; // always positive; TopDown says which way
  bool TopDown = false;
  int Bits = 0;
  std::uint32_t Compression = BI_RGB;
  std::uint32_t SizeImage = 0;
  std::uint32_t Masks[3] = {0, 0, 0}; // red, green, blue
  std::int64_t PaletteStart = 0;
  std::int64_t PaletteEntries = 0; // entries to read (depths up to 8)
  int PaletteEntrySize = 4;
  std::int64_t DataStart = 0;
};

// What the headers hold on the way to a THeader: the fields that only
// place things, and the info header itself.
struct TRawHeader {
  std::uint32_t OffBits = 0;    // where the file header says the pixels start
  std::uint32_t HeaderSize = 0; // the info header's own size
  bool Os2 = false;             // an OS/2 2.x header (16 to 64 bytes)
  std::int64_t RawHeight = 0;   // negative for top-down
  std::uint32_t ClrUsed = 0;    // colour-used count, 0 for the default
  std::uint8_t H[MaxHeaderSize] = {};
};

bool Contiguous(std::uint32_t Mask) {
  if (Mask == 0)
    return true;
  std::uint32_t M = Mask >> std::countr_zero(Mask);
  return (M & (M + 1)) == 0;
}

bool IsRle(const THeader& R) {
  return R.Compression == BI_RLE8 || R.Compression == BI_RLE4;
}

// The 14-byte file header: its signature and where the pixels start.
void ReadFileHeader(std::span<const std::uint8_t> File, TRawHeader& Raw) {
  if (File.size() < FileHeaderSize)
    throw EReadError();
  if (File[0] != 'B' || File[1] != 'M')
    throw EInvalidGraphic();
  Raw.OffBits = U32(&File[10]);
}

// The info header, whichever of the three kinds it is, into R's fields; its
// plane count.
void ReadInfoHeader(std::span<const std::uint8_t> File, TRawHeader& Raw, THeader& R) {
  if (File.size() < FileHeaderSize + 4)
    throw EReadError();
  const std::uint32_t HeaderSize = Raw.HeaderSize = U32(&File[FileHeaderSize]);
  const bool Core = HeaderSize == CoreHeaderSize;
  const bool Windows = HeaderSize == InfoHeaderSize || HeaderSize == 52 || HeaderSize == 56 ||
                       HeaderSize == 108 || HeaderSize == MaxHeaderSize;
  Raw.Os2 = !Windows && HeaderSize >= 16 && HeaderSize <= 64;
  if (!Core && !Windows && !Raw.Os2)
    throw EInvalidGraphic();
  if (File.size() < FileHeaderSize + HeaderSize)
    throw EReadError();

  // Fields a short OS/2 2.x header leaves out read as zero.
  const std::uint8_t* H = Raw.H;
  std::memcpy(Raw.H, &File[FileHeaderSize], HeaderSize);
  int Planes;
  if (Core) {
    R.Width = U16(&H[4]);
    Raw.RawHeight = U16(&H[6]);
    Planes = U16(&H[8]);
    R.Bits = U16(&H[10]);
    R.PaletteEntrySize = 3;
  } else {
    R.Width = I32(&H[4]);
    Raw.RawHeight = I32(&H[8]);
    Planes = U16(&H[12]);
    R.Bits = U16(&H[14]);
    R.Compression = U32(&H[16]);
    R.SizeImage = U32(&H[20]);
    Raw.ClrUsed = U32(&H[32]);
  }
  if (Planes != 1)
    throw EInvalidGraphic();
}

// The compression, and a bit count it allows.
void CheckFormat(const TRawHeader& Raw, const THeader& R) {
  // OS/2 2.x numbers its compressions its own way: 3 is Huffman 1D and 4
  // RLE24, neither of which we read.
  if (Raw.Os2 && R.Compression > BI_RLE4)
    throw EInvalidGraphic();
  bool BitsFit;
  switch (R.Compression) {
  case BI_RGB:
    BitsFit = R.Bits == 1 || R.Bits == 2 || R.Bits == 4 || R.Bits == 8 || R.Bits == 16 ||
              R.Bits == 24 || R.Bits == 32;
    break;
  case BI_RLE8:
    BitsFit = R.Bits == 8;
    break;
  case BI_RLE4:
    BitsFit = R.Bits == 4;
    break;
  case BI_BITFIELDS:
  case BI_ALPHABITFIELDS:
    BitsFit = R.Bits == 16 || R.Bits == 32;
    break;
  default:
    BitsFit = false;
  }
  if (!BitsFit)
    throw EInvalidGraphic();
}

// The picture's size and direction, within the image limits.
void CheckSize(const TRawHeader& Raw, THeader& R) {
  R.TopDown = Raw.RawHeight < 0;
  R.Height = R.TopDown ? -Raw.RawHeight : Raw.RawHeight;
  if (R.Width <= 0 || R.Height == 0)
    throw EInvalidGraphic();
  if (R.TopDown && IsRle(R))
    throw EInvalidGraphic();
  if (R.Width > MaxImageSide || R.Height > MaxImageSide || R.Width * R.Height > MaxImagePixels)
    throw EOutOfResources();
}

// The colour masks of 16- and 32-bit pictures: inside a V2 or later header,
// right after a 40-byte one, or the defaults. Sets where the colour table starts.
void ReadMasks(std::span<const std::uint8_t> File, const TRawHeader& Raw, THeader& R) {
  R.PaletteStart = std::int64_t(FileHeaderSize) + Raw.HeaderSize;
  if (R.Compression == BI_BITFIELDS || R.Compression == BI_ALPHABITFIELDS) {
    const std::uint8_t* M = &Raw.H[InfoHeaderSize];
    if (Raw.HeaderSize == InfoHeaderSize) {
      std::int64_t MaskBytes = R.Compression == BI_ALPHABITFIELDS ? 16 : 12;
      if (std::int64_t(File.size()) < R.PaletteStart + MaskBytes)
        throw EReadError();
      M = &File[std::size_t(R.PaletteStart)];
      R.PaletteStart += MaskBytes;
    }
    for (int I = 0; I < 3; ++I)
      R.Masks[I] = U32(M + 4 * I);
  } else if (R.Bits == 16) {
    R.Masks[0] = 0x7C00, R.Masks[1] = 0x03E0, R.Masks[2] = 0x001F;
  } else if (R.Bits == 32) {
    R.Masks[0] = 0xFF0000, R.Masks[1] = 0x00FF00, R.Masks[2] = 0x0000FF;
  }
  for (std::uint32_t& Mask : R.Masks) {
    if (R.Bits == 16)
      Mask &= 0xFFFF;
    if (!Contiguous(Mask))
      throw EInvalidGraphic();
  }
}

// The colour table and the pixel data: where each lies, and that the file
// holds the one and reaches the other.
void LocateData(std::span<const std::uint8_t> File, const TRawHeader& Raw, THeader& R) {
  const std::int64_t Size = std::int64_t(File.size());
  // 2^bits entries unless the header says fewer, and no more than fit before
  // the pixel data when the file says where that is. Deeper pictures may
  // carry a table for palette devices; it is skipped.
  std::int64_t Entries = 0;
  std::int64_t SkippedBytes = 0;
  if (R.Bits <= 8) {
    Entries = std::int64_t(1) << R.Bits;
    if (Raw.ClrUsed != 0 && Raw.ClrUsed < Entries)
      Entries = Raw.ClrUsed;
  } else {
    SkippedBytes = std::int64_t(Raw.ClrUsed) * R.PaletteEntrySize;
  }
  if (Raw.OffBits >= R.PaletteStart) {
    Entries = std::min<std::int64_t>(Entries, (Raw.OffBits - R.PaletteStart) / R.PaletteEntrySize);
    R.DataStart = Raw.OffBits;
  } else {
    R.DataStart = R.PaletteStart + Entries * R.PaletteEntrySize + SkippedBytes;
  }
  if (Size < R.PaletteStart + Entries * R.PaletteEntrySize)
    throw EReadError();
  if (R.DataStart > Size)
    throw EReadError();
  R.PaletteEntries = Entries;
}

// Reads and checks the headers, the masks and where the colour table and
// the pixels lie, one stage after another in the order of the fault table
// in bmp.h.
THeader ReadHeader(std::span<const std::uint8_t> File) {
  TRawHeader Raw;
  THeader R;
  ReadFileHeader(File, Raw);
  ReadInfoHeader(File, Raw, R);
  CheckFormat(Raw, R);
  CheckSize(Raw, R);
  ReadMasks(File, Raw, R);
  LocateData(File, Raw, R);
  return R;
}

using TPalette = std::array<std::uint32_t, 256>;

// The colour table as 256 colours; indices past its end read as black.
TPalette ReadPalette(std::span<const std::uint8_t> File, const THeader& R) {
  TPalette Pal;
  Pal.fill(clBlack);
  const std::uint8_t* P = File.data() + R.PaletteStart;
  for (std::int64_t I = 0; I < R.PaletteEntries; ++I, P += R.PaletteEntrySize)
    Pal[std::size_t(I)] = RGBColor(P[2], P[1], P[0]);
  return Pal;
}

// One colour channel of a 16- or 32-bit pixel: (Pixel >> Shift) & Mask
// indexes Levels, the channel scaled to 8 bits (rounded, so full scale
// stays 255 whatever the channel's width).
struct TChannel {
  int Shift = 0;
  std::uint32_t Mask = 0;
  std::vector<std::uint8_t> Levels = {0};
};

TChannel MakeChannel(std::uint32_t Mask) {
  TChannel C;
  if (Mask == 0)
    return C;
  int Shift = std::countr_zero(Mask);
  int Bits = std::popcount(Mask);
  if (Bits > 16) { // only the top bits can show in 8; this bounds the table
    Shift += Bits - 16;
    Bits = 16;
  }
  const std::uint32_t Max = (std::uint32_t(1) << Bits) - 1;
  C.Shift = Shift;
  C.Mask = Max;
  C.Levels.resize(std::size_t(Max) + 1);
  for (std::uint32_t V = 0; V <= Max; ++V)
    C.Levels[V] = std::uint8_t((V * 255 + Max / 2) / Max);
  return C;
}

// Rows of 1, 2 or 4 bits per pixel, the leftmost pixel in the high bits.
template <int Bits>
void PackedRow(const std::uint8_t* Src, std::uint32_t* Dst, std::size_t W, const TPalette& Pal) {
  constexpr int PerByte = 8 / Bits;
  constexpr unsigned Mask = (1u << Bits) - 1;
  std::size_t X = 0;
  for (; X + PerByte <= W; X += PerByte) {
    const unsigned B = *Src++;
    for (int K = 0; K < PerByte; ++K)
      Dst[X + K] = Pal[(B >> (8 - Bits * (K + 1))) & Mask];
  }
  if (X < W) {
    const unsigned B = *Src;
    for (int K = 0; X < W; ++X, ++K)
      Dst[X] = Pal[(B >> (8 - Bits * (K + 1))) & Mask];
  }
}

// Uncompressed pixels, every row of which the caller has checked is there.
void DecodeRgb(std::span<const std::uint8_t> File, const THeader& R, const TPalette& Pal,
               std::uint32_t* Out) {
  const std::size_t W = std::size_t(R.Width);
  const std::size_t H = std::size_t(R.Height);
  const std::size_t Stride = (W * std::size_t(R.Bits) + 31) / 32 * 4;
  const std::uint8_t* Data = File.data() + R.DataStart;
  auto Rows = [&](auto&& Row) {
    for (std::size_t Y = 0; Y < H; ++Y)
      Row(Data + Y * Stride, Out + (R.TopDown ? Y : H - 1 - Y) * W);
  };

  switch (R.Bits) {
  case 1:
    Rows([&](const std::uint8_t* S, std::uint32_t* D) { PackedRow<1>(S, D, W, Pal); });
    return;
  case 2:
    Rows([&](const std::uint8_t* S, std::uint32_t* D) { PackedRow<2>(S, D, W, Pal); });
    return;
  case 4:
    Rows([&](const std::uint8_t* S, std::uint32_t* D) { PackedRow<4>(S, D, W, Pal); });
    return;
  case 8:
    Rows([&](const std::uint8_t* S, std::uint32_t* D) {
      for (std::size_t X = 0; X < W; ++X)
        D[X] = Pal[S[X]];
    });
    return;
  case 24:
    Rows([&](const std::uint8_t* S, std::uint32_t* D) {
      // Two pixels an eight-byte load, which takes two bytes of the next
      // pixel, and one eight-byte store: an 800 x 400 picture decodes in 92
      // to 97 us so against 154 us with a four-byte load a pixel (here, g++
      // -O3). Four-byte loads take one byte of the next pixel, so the last
      // pixel, which may end the file, is read byte by byte.
      std::size_t X = 0;
      for (; X + 2 < W; X += 2, S += 6) {
        const std::uint64_t V = U64(S);
        const std::uint64_t Two = (V & 0xFFFFFF) | ((V << 8) & 0xFFFFFF00000000);
        std::memcpy(D + X, &Two, 8);
      }
      for (; X + 1 < W; ++X, S += 3)
        D[X] = U32(S) & 0xFFFFFF;
      D[X] = std::uint32_t(S[0]) | (std::uint32_t(S[1]) << 8) | (std::uint32_t(S[2]) << 16);
    });
    return;
  }

  if (R.Bits == 32 && R.Masks[0] == 0xFF0000 && R.Masks[1] == 0x00FF00 && R.Masks[2] == 0x0000FF) {
    Rows([&](const std::uint8_t* S, std::uint32_t* D) {
      for (std::size_t X = 0; X < W; ++X, S += 4)
        D[X] = U32(S) & 0xFFFFFF;
    });
    return;
  }
  const TChannel Red = MakeChannel(R.Masks[0]);
  const TChannel Green = MakeChannel(R.Masks[1]);
  const TChannel Blue = MakeChannel(R.Masks[2]);
  auto Colour = [&](std::uint32_t P) {
    return (std::uint32_t(Red.Levels[(P >> Red.Shift) & Red.Mask]) << 16) |
           (std::uint32_t(Green.Levels[(P >> Green.Shift) & Green.Mask]) << 8) |
           std::uint32_t(Blue.Levels[(P >> Blue.Shift) & Blue.Mask]);
  };
  if (R.Bits == 16) {
    Rows([&](const std::uint8_t* S, std::uint32_t* D) {
      for (std::size_t X = 0; X < W; ++X, S += 2)
        D[X] = Colour(U16(S));
    });
  } else {
    Rows([&](const std::uint8_t* S, std::uint32_t* D) {
      for (std::size_t X = 0; X < W; ++X, S += 4)
        D[X] = Colour(U32(S));
    });
  }
}

// RLE8 and RLE4 codes from P to End into a bottom-up picture already
// filled with palette index 0. Nothing is written outside the row the
// codes are on, and the codes stop at the last row.
void DecodeRle(const std::uint8_t* P, const std::uint8_t* End, const THeader& R,
               const TPalette& Pal, std::uint32_t* Out) {
  const bool Four = R.Compression == BI_RLE4;
  const std::int64_t W = R.Width;
  const std::int64_t H = R.Height;
  std::int64_t X = 0, Y = 0;
  auto Row = [&] { return Out + (H - 1 - Y) * W; };
  while (End - P >= 2) {
    const unsigned N = P[0], V = P[1];
    P += 2;
    if (N > 0) { // a run of N pixels
      const std::int64_t Count = std::min<std::int64_t>(N, W - X);
      std::uint32_t* D = Row() + X;
      if (Four) {
        const std::uint32_t C[2] = {Pal[V >> 4], Pal[V & 15]};
        for (std::int64_t I = 0; I < Count; ++I)
          D[I] = C[I & 1];
      } else {
        std::fill_n(D, Count, Pal[V]);
      }
      X += Count;
    } else if (V == 0) { // end of line
      X = 0;
      if (++Y >= H)
        return;
    } else if (V == 1) { // end of bitmap
      return;
    } else if (V == 2) { // delta: move right and up
      if (End - P < 2)
        return;
      X = std::min<std::int64_t>(X + P[0], W);
      Y += P[1];
      P += 2;
      if (Y >= H)
        return;
    } else { // V pixels stored as they are, padded to a 16-bit boundary
      const std::int64_t Bytes = Four ? (V + 1) / 2 : V;
      const std::int64_t Have = std::min<std::int64_t>(Bytes, End - P);
      const std::int64_t Pixels =
          std::min<std::int64_t>(Four ? std::min<std::int64_t>(V, Have * 2) : Have, W - X);
      std::uint32_t* D = Row() + X;
      if (Four) {
        for (std::int64_t I = 0; I < Pixels; ++I)
          D[I] = Pal[(I & 1) ? (P[I / 2] & 15) : (P[I / 2] >> 4)];
      } else {
        for (std::int64_t I = 0; I < Pixels; ++I)
          D[I] = Pal[P[I]];
      }
      X = std::min<std::int64_t>(X + V, W);
      const std::int64_t Padded = Bytes + (Bytes & 1);
      if (End - P < Padded)
        return;
      P += Padded;
    }
  }
}

// DecodeBmp past its empty-file case.
TDecodedBmp Decode(std::span<const std::uint8_t> File) {
  const THeader R = ReadHeader(File);
  const std::int64_t Size = std::int64_t(File.size());
  const std::uint8_t* Data = File.data() + R.DataStart;
  const std::uint8_t* End = File.data() + File.size();

  if (IsRle(R)) {
    std::int64_t Length = Size - R.DataStart;
    if (R.SizeImage != 0 && R.SizeImage < Length)
      Length = R.SizeImage;
    if (R.Width * R.Height > RleCoverage(Length, R.Width))
      throw EInvalidGraphic();
    End = Data + Length;
  } else {
    const std::int64_t Stride = (R.Width * R.Bits + 31) / 32 * 4;
    const std::int64_t LastRow = (R.Width * R.Bits + 7) / 8;
    if (Size - R.DataStart < Stride * (R.Height - 1) + LastRow)
      throw EReadError();
  }

  const TPalette Pal = ReadPalette(File, R);
  TDecodedBmp D;
  D.Width = int(R.Width);
  D.Height = int(R.Height);
  if (IsRle(R)) {
    D.Pixels.assign(std::size_t(R.Width * R.Height), Pal[0]);
    DecodeRle(Data, End, R, Pal, D.Pixels.data());
  } else {
    D.Pixels.resize(std::size_t(R.Width * R.Height));
    DecodeRgb(File, R, Pal, D.Pixels.data());
  }
  return D;
}

// EncodeBmp24 once the sizes are checked.
std::vector<std::uint8_t> Encode24(int W, int H, std::span<const std::uint32_t> Pixels) {
  const std::size_t Stride = (std::size_t(W) * 3 + 3) / 4 * 4;
  const std::size_t HeaderBytes = FileHeaderSize + InfoHeaderSize;
  const std::size_t ImageBytes = Stride * std::size_t(H);
  std::vector<std::uint8_t> F(HeaderBytes + ImageBytes, 0);

  F[0] = 'B';
  F[1] = 'M';
  Put32(&F[2], std::uint32_t(F.size()));
  Put32(&F[10], std::uint32_t(HeaderBytes));
  std::uint8_t* I = &F[FileHeaderSize];
  Put32(I, InfoHeaderSize);
  Put32(I + 4, std::uint32_t(W));
  Put32(I + 8, std::uint32_t(H));
  Put16(I + 12, 1);
  Put16(I + 14, 24);
  Put32(I + 16, BI_RGB);
  Put32(I + 20, std::uint32_t(ImageBytes));
  Put32(I + 24, 2835); // 72 dots per inch, as pixels per metre
  Put32(I + 28, 2835);

  for (int Y = 0; Y < H; ++Y) {
    const std::uint32_t* S = Pixels.data() + std::size_t(H - 1 - Y) * std::size_t(W);
    std::uint8_t* D = &F[HeaderBytes + std::size_t(Y) * Stride];
    for (int X = 0; X < W; ++X, D += 3) {
      D[0] = GetBValue(S[X]);
      D[1] = GetGValue(S[X]);
      D[2] = GetRValue(S[X]);
    }
  }
  return F;
}

} // namespace

TDecodedBmp DecodeBmp(std::span<const std::uint8_t> File) {
  if (File.empty())
    return {};
  return OutOfResourcesOnFailure([&] { return Decode(File); });
}

std::vector<std::uint8_t> EncodeBmp24(int W, int H, std::span<const std::uint32_t> Pixels) {
  if (W < 0 || H < 0 || std::uint64_t(W) * std::uint64_t(H) != Pixels.size())
    throw ERangeError();
  if (W == 0 || H == 0)
    return {};
  if (W > MaxImageSide || H > MaxImageSide || std::int64_t(W) * H > MaxImagePixels)
    throw EOutOfResources();
  return OutOfResourcesOnFailure([&] { return Encode24(W, H, Pixels); });
}
