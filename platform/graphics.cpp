#include "platform/graphics.h"

#include "platform/bmp.h"
#include "platform/errors.h"
#include "platform/files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// A file larger than this cannot hold a picture within the size limits; only
// this much of it is read, and the decoder finds what is missing.
constexpr std::size_t MaxFileBytes = std::size_t(MaxImagePixels) * 4 + (std::size_t(1) << 20);

// The overlap of a W x H source placed at (X, Y) with a DW x DH target, in
// target coordinates; empty when they do not meet.
struct TSpan {
  int DX0, DY0, SX0, SY0, W, H;
};

TSpan Clip(int X, int Y, int W, int H, int DW, int DH) {
  int DX0 = std::max(X, 0), DY0 = std::max(Y, 0);
  int DX1 = std::min<std::int64_t>(std::int64_t(X) + W, DW);
  int DY1 = std::min<std::int64_t>(std::int64_t(Y) + H, DH);
  TSpan S{DX0, DY0, DX0 - X, DY0 - Y, DX1 - DX0, DY1 - DY0};
  if (S.W <= 0 || S.H <= 0)
    S.W = S.H = 0;
  return S;
}

} // namespace

// ---- TBitmap -------------------------------------------------------------

void TBitmap::SetSize(int W, int H) {
  W = std::max(W, 0);
  H = std::max(H, 0);
  if (W == FWidth && H == FHeight)
    return;
  if (W > MaxImageSide || H > MaxImageSide || std::int64_t(W) * H > MaxImagePixels)
    throw EOutOfResources();
  // Settled here, not by the ScanLine below: when no row is kept, a waiting
  // fill would otherwise outlive the old pixels and cover the new white ones.
  if (FFillPending)
    SettleFill();
  std::vector<std::uint32_t> P(std::size_t(W) * std::size_t(H), clWhite);
  int KeepW = std::min(W, FWidth), KeepH = std::min(H, FHeight);
  for (int Y = 0; Y < KeepH; ++Y)
    std::memcpy(P.data() + std::size_t(Y) * W, ScanLine(Y), std::size_t(KeepW) * 4);
  FPixels = std::move(P);
  FWidth = W;
  FHeight = H;
}

void TBitmap::LoadFromFile(const std::string& Name) {
  ReadingFile(Name, [&] {
    TFileBytes Bytes = ReadFileBytes(Name, MaxFileBytes);
    LoadFromMemory(std::span(Bytes.Data.get(), Bytes.Size));
  });
}

void TBitmap::LoadFromMemory(std::span<const std::uint8_t> Bytes) {
  TDecodedBmp D = DecodeBmp(Bytes);
  Assign(D.Width, D.Height, std::move(D.Pixels));
}

void TBitmap::Assign(int W, int H, std::vector<std::uint32_t> Pixels) {
  if (W <= 0 || H <= 0) {
    W = H = 0;
    Pixels.clear();
  }
  FPixels = std::move(Pixels);
  FFillPending = false;
  FWidth = W;
  FHeight = H;
}

void TBitmap::SettleFill() const {
  FFillPending = false;
  // Filling 32-bit units the way the C library's memset does, with string
  // stores that need not read the memory first: nearly twice as fast as a
  // loop on a large image.
  static_assert(sizeof(wchar_t) == sizeof(TColor));
  std::wmemset(reinterpret_cast<wchar_t*>(FPixels.data()), wchar_t(FFillColor), FPixels.size());
}

// ---- TCanvas -------------------------------------------------------------

TRect TCanvas::ClipRect() const {
  return Rect(0, 0, Owner.Width(), Owner.Height());
}

void TCanvas::FillRect(const TRect& R) {
  int X0 = std::max(R.Left, 0), Y0 = std::max(R.Top, 0);
  int X1 = std::min(R.Right, Owner.Width()), Y1 = std::min(R.Bottom, Owner.Height());
  if (X0 >= X1 || Y0 >= Y1)
    return;
  if (X1 - X0 == Owner.Width() && Y1 - Y0 == Owner.Height()) {
    Owner.FFillPending = true;
    Owner.FFillColor = Brush.Color;
    return;
  }
  // Whole rows lie end to end: one fill.
  if (X1 - X0 == Owner.Width()) {
    const std::size_t N = std::size_t(Y1 - Y0) * std::size_t(X1 - X0);
    std::wmemset(reinterpret_cast<wchar_t*>(Owner.ScanLine(Y0)), wchar_t(Brush.Color), N);
    return;
  }
  for (int Y = Y0; Y < Y1; ++Y)
    std::fill_n(Owner.ScanLine(Y) + X0, X1 - X0, Brush.Color);
}

void TCanvas::MoveTo(int X, int Y) {
  PenX = X;
  PenY = Y;
}

void TCanvas::LineTo(int X, int Y) {
  // Bresenham from the pen to (X, Y); the end point itself is left out, so
  // joined lines do not paint their shared corner twice.
  int X0 = PenX, Y0 = PenY;
  int DX = std::abs(X - X0), DY = -std::abs(Y - Y0);
  int SX = X0 < X ? 1 : -1, SY = Y0 < Y ? 1 : -1;
  int Err = DX + DY;
  while (X0 != X || Y0 != Y) {
    SetPixel(X0, Y0, Pen.Color);
    int E2 = 2 * Err;
    if (E2 >= DY) {
      Err += DY;
      X0 += SX;
    }
    if (E2 <= DX) {
      Err += DX;
      Y0 += SY;
    }
  }
  PenX = X;
  PenY = Y;
}

void TCanvas::Draw(int X, int Y, const TBitmap* Image) {
  if (!Image || Image->Empty())
    return;
  TSpan S = Clip(X, Y, Image->Width(), Image->Height(), Owner.Width(), Owner.Height());
  if (S.W == 0)
    return;
  const bool Keyed = Image->Transparent && Image->TransparentColor != clNone;
  const TColor Key = Image->TransparentColor;
  // Whole rows of one image onto whole rows of another (the buffer onto the
  // window, the background onto the buffer) lie end to end: one copy. An
  // image drawn onto itself keeps the row by row copy below.
  if (!Keyed && S.W == Image->Width() && S.W == Owner.Width() && Image != &Owner) {
    // Covering every pixel: a fill still waiting would never be seen.
    if (S.H == Owner.Height())
      Owner.FFillPending = false;
    std::memcpy(Owner.ScanLine(S.DY0), Image->ScanLine(S.SY0),
                std::size_t(S.W) * std::size_t(S.H) * 4);
    return;
  }
  for (int Row = 0; Row < S.H; ++Row) {
    const std::uint32_t* Src = Image->ScanLine(S.SY0 + Row) + S.SX0;
    std::uint32_t* Dst = Owner.ScanLine(S.DY0 + Row) + S.DX0;
    if (!Keyed) {
      std::memmove(Dst, Src, std::size_t(S.W) * 4);
      continue;
    }
    for (int I = 0; I < S.W; ++I)
      Dst[I] = Src[I] == Key ? Dst[I] : Src[I];
  }
}

void TCanvas::CopyRect(const TRect& Dest, const TCanvas& C, const TRect& Source) {
  const TBitmap& From = C.Owner;
  if (Dest.Width() == Source.Width() && Dest.Height() == Source.Height()) {
    // Clip the source to its image first, then the result to this image.
    TSpan S =
        Clip(Source.Left, Source.Top, Source.Width(), Source.Height(), From.Width(), From.Height());
    if (S.W == 0)
      return;
    int DX = Dest.Left + (S.DX0 - Source.Left), DY = Dest.Top + (S.DY0 - Source.Top);
    TSpan D = Clip(DX, DY, S.W, S.H, Owner.Width(), Owner.Height());
    for (int Row = 0; Row < D.H; ++Row)
      std::memmove(Owner.ScanLine(D.DY0 + Row) + D.DX0,
                   From.ScanLine(S.DY0 + D.SY0 + Row) + S.DX0 + D.SX0, std::size_t(D.W) * 4);
    return;
  }
  if (Dest.Width() <= 0 || Dest.Height() <= 0 || Source.Width() <= 0 || Source.Height() <= 0)
    return;
  for (int Y = std::max(Dest.Top, 0); Y < std::min(Dest.Bottom, Owner.Height()); ++Y) {
    int SY = Source.Top + int(std::int64_t(Y - Dest.Top) * Source.Height() / Dest.Height());
    for (int X = std::max(Dest.Left, 0); X < std::min(Dest.Right, Owner.Width()); ++X) {
      int SX = Source.Left + int(std::int64_t(X - Dest.Left) * Source.Width() / Dest.Width());
      TColor P = C.Pixel(SX, SY);
      if (P != clNone)
        Owner.ScanLine(Y)[X] = P;
    }
  }
}

TColor TCanvas::Pixel(int X, int Y) const {
  if (X < 0 || Y < 0 || X >= Owner.Width() || Y >= Owner.Height())
    return clNone;
  return Owner.ScanLine(Y)[X];
}

void TCanvas::SetPixel(int X, int Y, TColor Color) {
  if (X < 0 || Y < 0 || X >= Owner.Width() || Y >= Owner.Height())
    return;
  Owner.ScanLine(Y)[X] = Color & 0xFFFFFF;
}
