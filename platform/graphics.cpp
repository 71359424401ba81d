// SPDX-License-Identifier: Zlib
#include "platform/graphics.h"

#include "platform/bmp.h"
#include "platform/errors.h"
#include "platform/files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif
#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

namespace {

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

// Keyed drawing is the background's whole cost (a screen of keyed tiles is
// 320,000 pixels compared and blended). Where the compiler can make one
// copy for AVX2 beside the generic one, the program picks it at start-up on
// a processor that has it: twice the pixels an instruction.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define TILEWALK_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TILEWALK_CLONES
#endif

// H rows of W pixels of Src over Dst (rows DstStride and SrcStride pixels
// apart), leaving out the pixels of Src that are Key.
TILEWALK_CLONES void KeyedRows(std::uint32_t* Dst, std::ptrdiff_t DstStride,
                               const std::uint32_t* Src, std::ptrdiff_t SrcStride, int W, int H,
                               std::uint32_t Key) {
#ifdef __wasm_simd128__
  // The compiler's cost model for WebAssembly keeps the loop below scalar,
  // one pixel at a time: four at once by hand.
  const v128_t Keys = wasm_u32x4_splat(Key);
  for (int Row = 0; Row < H; ++Row, Dst += DstStride, Src += SrcStride) {
    int I = 0;
    for (; I + 4 <= W; I += 4) {
      const v128_t S = wasm_v128_load(Src + I);
      wasm_v128_store(Dst + I,
                      wasm_v128_bitselect(wasm_v128_load(Dst + I), S, wasm_i32x4_eq(S, Keys)));
    }
    for (; I < W; ++I)
      Dst[I] = Src[I] == Key ? Dst[I] : Src[I];
  }
#else
  for (int Row = 0; Row < H; ++Row, Dst += DstStride, Src += SrcStride)
    for (int I = 0; I < W; ++I)
      Dst[I] = Src[I] == Key ? Dst[I] : Src[I];
#endif
}

std::uint64_t Ids = 0;
// The one clock of every image's changes (DamageNow), which the damage logs
// stamp their changes on.
TDamageStamp Stamps = 0;

std::int64_t Area(const TRect& R) {
  return std::int64_t(R.Width()) * R.Height();
}

TRect Union(const TRect& A, const TRect& B) {
  return Rect(std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
              std::max(A.Bottom, B.Bottom));
}

TRect Intersection(const TRect& A, const TRect& B) {
  return Rect(std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
              std::min(A.Bottom, B.Bottom));
}

} // namespace

// ---- Damage --------------------------------------------------------------

TDamageStamp DamageNow() {
  // A stamp of its own: no change noted later joins one noted before.
  return ++Stamps;
}

void TDamage::Add(const TRect& R) {
  if (R.Width() <= 0 || R.Height() <= 0 || All)
    return;
  if (Count == int(Rects.size())) {
    All = true;
    return;
  }
  Rects[std::size_t(Count++)] = R;
}

TDamage ClippedDamage(const TDamage& D, int Width, int Height) {
  TDamage C;
  if (D.All)
    C.Add(TRect{0, 0, Width, Height});
  for (int I = 0; I < D.Count && !D.All; ++I) {
    const TRect& R = D.Rects[std::size_t(I)];
    C.Add(TRect{std::max(R.Left, 0), std::max(R.Top, 0), std::min(R.Right, Width),
                std::min(R.Bottom, Height)});
  }
  return C;
}

std::uint64_t TBitmap::NewImageId() {
  return ++Ids;
}

void TBitmap::TDamageLog::Note(const TRect& Changed, int W, int H) {
  const TRect R = Intersection(Changed, Rect(0, 0, W, H));
  if (R.Width() <= 0 || R.Height() <= 0)
    return;
  // The whole image covers every earlier change.
  if (R.Width() == W && R.Height() == H) {
    First = 0;
    Count = 1;
    Changes[0] = {R, DamageNow()};
    return;
  }
  // A change beside, over or inside the last one (a line drawn pixel by
  // pixel, the rows of one fill) joins it when the two add little area and
  // nothing was noted or asked for in between. Joining makes the last one new
  // again, so it is done only while that is small, and never across a
  // DamageNow: a change someone already saw is not reported again.
  if (Count > 0) {
    TChange& Last = Changes[std::size_t((First + Count - 1) % DamageLogSize)];
    const TRect U = Union(Last.R, R);
    if (Last.Stamp == Stamps && Area(U) <= Area(Last.R) + Area(R) + 64 &&
        Area(U) - Area(R) <= 4096) {
      Last = {U, DamageNow()};
      return;
    }
  }
  if (Count == DamageLogSize) {
    Forgotten = Changes[std::size_t(First)].Stamp;
    First = (First + 1) % DamageLogSize;
    --Count;
  }
  Changes[std::size_t((First + Count) % DamageLogSize)] = {R, DamageNow()};
  ++Count;
}

void TBitmap::TDamageLog::Since(TDamageStamp Since, TDamage& Out) const {
  if (Since < Forgotten) {
    Out.All = true;
    return;
  }
  for (int I = 0; I < Count; ++I) {
    const TChange& C = Changes[std::size_t((First + I) % DamageLogSize)];
    if (C.Stamp > Since)
      Out.Add(C.R);
  }
}

void TBitmap::DamageSince(TDamageStamp Since, TDamage& Out) const {
  if (FFillPending)
    SettleFill();
  FDamage.Since(Since, Out);
}

bool TShownDamage::Take(const TBitmap& Image, TDamage& Out) {
  if (Image.Empty())
    return false;
  if (Whole || Image.Width() != ShownW || Image.Height() != ShownH)
    Out.All = true;
  else
    Image.DamageSince(Shown, Out);
  Shown = DamageNow();
  ShownW = Image.Width();
  ShownH = Image.Height();
  Whole = false;
  if (Out.All) {
    Out.Count = 1;
    Out.Rects[0] = Rect(0, 0, ShownW, ShownH);
  }
  return Out.Count > 0;
}

// ---- TBitmap -------------------------------------------------------------

void TBitmap::OwnPixels(std::size_t N) {
  FOwn =
      OutOfResourcesOnFailure([&] { return std::make_unique_for_overwrite<std::uint32_t[]>(N); });
  FData = FOwn.get();
  FTaken = {};
  FShared.reset();
  // Every pixel is written at the image's first use (its white fill, or a
  // copy over all of it).
  PrefaultPixels(FData, N);
}

void TBitmap::SetSize(int W, int H) {
  W = std::max(W, 0);
  H = std::max(H, 0);
  if (W == FWidth && H == FHeight)
    return;
  if (W > MaxImageSide || H > MaxImageSide || std::int64_t(W) * H > MaxImagePixels)
    throw EOutOfResources();
  const std::size_t N = std::size_t(W) * std::size_t(H);
  const bool Fits = FShared && N <= FShared->Capacity;
  const int KeepW = std::min(W, FWidth), KeepH = std::min(H, FHeight);
  if (KeepW == 0 || KeepH == 0 || N == 0) {
    // Nothing is kept: the new pixels are white as a waiting fill, so that
    // they are written once, when they are drawn on (the first frame covers
    // most of every image it makes), not filled first.
    if (Fits) {
      FOwn.reset();
      FTaken = {};
      FData = FShared->Data;
    } else {
      OwnPixels(N);
    }
    FFillPending = N > 0;
    FFillColor = clWhite;
    FFillNoted = true;
  } else {
    auto P =
        OutOfResourcesOnFailure([&] { return std::make_unique_for_overwrite<std::uint32_t[]>(N); });
    FillPixels(P.get(), N, clWhite);
    for (int Y = 0; Y < KeepH; ++Y)
      std::memcpy(P.get() + std::size_t(Y) * W, ScanLine(Y), std::size_t(KeepW) * 4);
    if (Fits) {
      Writing();
      std::memcpy(FShared->Data, P.get(), N * 4);
      FOwn.reset();
      FTaken = {};
      FData = FShared->Data;
    } else {
      FOwn = std::move(P);
      FData = FOwn.get();
      FTaken = {};
      FShared.reset();
    }
  }
  FWidth = W;
  FHeight = H;
  NoteWholeDamage();
}

void TBitmap::UseMemory(std::shared_ptr<TPixelMemory> Memory) {
  const std::size_t N = std::size_t(FWidth) * std::size_t(FHeight);
  if (!Memory || N > Memory->Capacity || Memory == FShared)
    return;
  // A waiting fill stays waiting: it fills the new memory when it is done.
  if (N > 0 && !FFillPending) {
    if (Memory->Busy)
      Memory->Settle();
    std::memcpy(Memory->Data, FData, N * 4);
  }
  FOwn.reset();
  FTaken = {};
  FShared = std::move(Memory);
  FData = FShared->Data;
}

void TBitmap::LoadFromFile(const std::string& Name) {
  ReadingFile(Name, [&] {
    TFileBytes Bytes =
        OutOfResourcesOnFailure([&] { return ReadFileBytes(Name, MaxPictureFileBytes); });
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
  FTaken = std::move(Pixels);
  FData = FTaken.data();
  FOwn.reset();
  FShared.reset();
  FFillPending = false;
  FWidth = W;
  FHeight = H;
  NoteWholeDamage();
}

void FillPixels(std::uint32_t* Into, std::size_t Count, TColor Color) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  // String stores of 32-bit units, which need not read the memory first: an
  // 800 x 400 image fills in 18 us this way against 31 to 40 us for the loop
  // below (g++ -O3, on the machine of the benchmarks), as fast as glibc's
  // wmemset. Not wmemset itself: wchar_t has 16 bits on Windows, where a
  // wmemset of 32-bit pixels fills half of them with the colour's low half.
  if (Count >= 1024) {
    asm volatile("rep stosl" : "+D"(Into), "+c"(Count) : "a"(std::uint32_t(Color)) : "memory");
    return;
  }
#endif
  std::fill_n(Into, Count, std::uint32_t(Color));
}

void PrefaultPixels(std::uint32_t* Into, std::size_t Count) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  // One call for the pages in place of a fault for each as the first frame
  // writes them: the first write of an 800 x 400 image took 165 us so
  // against 355 us faulting page by page (the machine of the benchmarks, a
  // virtual one). Small images are left to their faults.
  const std::size_t Bytes = Count * 4;
  if (Bytes < 256 * 1024)
    return;
  const std::uintptr_t Page = std::uintptr_t(sysconf(_SC_PAGESIZE));
  const std::uintptr_t From = (reinterpret_cast<std::uintptr_t>(Into) + Page - 1) & ~(Page - 1);
  const std::uintptr_t To = (reinterpret_cast<std::uintptr_t>(Into) + Bytes) & ~(Page - 1);
  // Refused (an older kernel, no memory): the first write faults as before.
  if (To > From)
    madvise(reinterpret_cast<void*>(From), To - From, MADV_POPULATE_WRITE);
#else
  (void)Into;
  (void)Count;
#endif
}

void TBitmap::SettleFill() const {
  FFillPending = false;
  Writing();
  FillPixels(FData, std::size_t(FWidth) * std::size_t(FHeight), FFillColor);
  if (!FFillNoted)
    NoteWholeDamage();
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
    Owner.FFillNoted = false;
    return;
  }
  Owner.NoteDamage(Rect(X0, Y0, X1, Y1));
  // Whole rows lie end to end: one fill.
  if (X1 - X0 == Owner.Width()) {
    FillPixels(Owner.Row(Y0), std::size_t(Y1 - Y0) * std::size_t(X1 - X0), Brush.Color);
    return;
  }
  for (int Y = Y0; Y < Y1; ++Y)
    FillPixels(Owner.Row(Y) + X0, std::size_t(X1 - X0), Brush.Color);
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
  // window, the background onto the buffer) lie end to end: one copy.
  if (!Keyed && S.W == Image->Width() && S.W == Owner.Width() && Image != &Owner) {
    CopyRows(*Image, X, Y, S.DY0, S.SY0, S.H);
    return;
  }
  Owner.NoteDamage(Rect(S.DX0, S.DY0, S.DX0 + S.W, S.DY0 + S.H));
  if (Image == &Owner) {
    // An image drawn onto itself lower down is copied from its last row up,
    // and keyed further right from its last column back, so that no pixel is
    // read after it has been written.
    const bool Upward = S.DY0 > S.SY0;
    const bool Backward = S.DX0 > S.SX0;
    for (int I = 0; I < S.H; ++I) {
      const int Row = Upward ? S.H - 1 - I : I;
      const std::uint32_t* Src = Image->ScanLine(S.SY0 + Row) + S.SX0;
      std::uint32_t* Dst = Owner.Row(S.DY0 + Row) + S.DX0;
      if (!Keyed)
        std::memmove(Dst, Src, std::size_t(S.W) * 4);
      else if (Backward)
        for (int C = S.W - 1; C >= 0; --C)
          Dst[C] = Src[C] == Key ? Dst[C] : Src[C];
      else
        for (int C = 0; C < S.W; ++C)
          Dst[C] = Src[C] == Key ? Dst[C] : Src[C];
    }
    return;
  }
  if (Keyed) {
    KeyedRows(Owner.Row(S.DY0) + S.DX0, Owner.Width(), Image->ScanLine(S.SY0) + S.SX0,
              Image->Width(), S.W, S.H, Key);
    return;
  }
  for (int Row = 0; Row < S.H; ++Row)
    std::memmove(Owner.Row(S.DY0 + Row) + S.DX0, Image->ScanLine(S.SY0 + Row) + S.SX0,
                 std::size_t(S.W) * 4);
}

void TCanvas::CopyRows(const TBitmap& Image, int X, int Y, int DY0, int SY0, int H) {
  if (Image.FFillPending)
    Image.SettleFill();
  const int W = Owner.Width();
  // A fill still waiting is seen only in the rows the copy leaves: only
  // those are filled (the window's band above and below the view, on a
  // repaint), and the copy below covers the rest as a whole.
  if (Owner.FFillPending) {
    Owner.FFillPending = false;
    if (H != Owner.Height()) {
      Owner.Writing();
      FillPixels(Owner.FData, std::size_t(DY0) * std::size_t(W), Owner.FFillColor);
      FillPixels(Owner.FData + std::size_t(DY0 + H) * std::size_t(W),
                 std::size_t(Owner.Height() - DY0 - H) * std::size_t(W), Owner.FFillColor);
      if (!Owner.FFillNoted)
        Owner.NoteWholeDamage();
    }
  }
  const TDamageStamp Then = Owner.FDamage.Mirror.Stamp;
  TBitmap::TMirror M{Image.FId,      X,   Y, Image.Width(), Image.Height(), Owner.Width(),
                     Owner.Height(), Then};
  // The same copy as last time: these rows still equal the source's pixels
  // of then, except where either image changed since.
  if (M == Owner.FDamage.Mirror) {
    TDamage D;
    Image.DamageSince(M.Stamp, D);
    for (int I = 0; I < D.Count; ++I) {
      TRect& R = D.Rects[std::size_t(I)];
      R = Rect(R.Left + X, R.Top + Y, R.Right + X, R.Bottom + Y);
    }
    Owner.DamageSince(M.Stamp, D);
    if (!D.All) {
      const TRect Rows = Rect(0, DY0, W, DY0 + H);
      for (int I = 0; I < D.Count; ++I) {
        const TRect R = Intersection(D.Rects[std::size_t(I)], Rows);
        if (R.Width() <= 0 || R.Height() <= 0)
          continue;
        Owner.NoteDamage(R);
        for (int Row = R.Top; Row < R.Bottom; ++Row)
          std::memcpy(Owner.Row(Row) + R.Left, Image.ScanLine(Row - Y) + (R.Left - X),
                      std::size_t(R.Width()) * 4);
      }
      Owner.FDamage.Mirror.Stamp = DamageNow();
      return;
    }
  }
  std::memcpy(Owner.Row(DY0), Image.ScanLine(SY0), std::size_t(W) * std::size_t(H) * 4);
  Owner.NoteDamage(Rect(0, DY0, W, DY0 + H));
  M.Stamp = DamageNow();
  Owner.FDamage.Mirror = M;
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
    Owner.NoteDamage(Rect(D.DX0, D.DY0, D.DX0 + D.W, D.DY0 + D.H));
    // Within one image, rows copied lower down go from the last row up.
    const bool Upward = &From == &Owner && D.DY0 > S.DY0 + D.SY0;
    for (int I = 0; I < D.H; ++I) {
      const int Row = Upward ? D.H - 1 - I : I;
      std::memmove(Owner.Row(D.DY0 + Row) + D.DX0,
                   From.ScanLine(S.DY0 + D.SY0 + Row) + S.DX0 + D.SX0, std::size_t(D.W) * 4);
    }
    return;
  }
  if (Dest.Width() <= 0 || Dest.Height() <= 0 || Source.Width() <= 0 || Source.Height() <= 0)
    return;
  // A stretch within one image reads from a copy of it, since no order of
  // rows and columns keeps every source pixel unwritten until it is read.
  std::unique_ptr<TBitmap> Copy;
  const TCanvas* Read = &C;
  if (&From == &Owner) {
    Copy = std::make_unique<TBitmap>();
    Copy->Assign(From.Width(), From.Height(),
                 std::vector<std::uint32_t>(From.Pixels().begin(), From.Pixels().end()));
    Read = &Copy->Canvas;
  }
  Owner.NoteDamage(Dest);
  for (int Y = std::max(Dest.Top, 0); Y < std::min(Dest.Bottom, Owner.Height()); ++Y) {
    int SY = Source.Top + int(std::int64_t(Y - Dest.Top) * Source.Height() / Dest.Height());
    for (int X = std::max(Dest.Left, 0); X < std::min(Dest.Right, Owner.Width()); ++X) {
      int SX = Source.Left + int(std::int64_t(X - Dest.Left) * Source.Width() / Dest.Width());
      TColor P = Read->Pixel(SX, SY);
      if (P != clNone)
        Owner.Row(Y)[X] = P;
    }
  }
}

TColor TCanvas::Pixel(int X, int Y) const {
  if (X < 0 || Y < 0 || X >= Owner.Width() || Y >= Owner.Height())
    return clNone;
  // A read: neither a change of the image nor a write a reader outside the
  // program must be waited for.
  return std::as_const(Owner).ScanLine(Y)[X];
}

void TCanvas::SetPixel(int X, int Y, TColor Color) {
  if (X < 0 || Y < 0 || X >= Owner.Width() || Y >= Owner.Height())
    return;
  Owner.NoteDamage(Rect(X, Y, X + 1, Y + 1));
  Owner.Row(Y)[X] = Color & 0xFFFFFF;
}
