// SPDX-License-Identifier: Zlib
// Images and their canvases: the pictures every part of the game draws with.
//
// A TBitmap holds 32-bit pixels (0x00RRGGBB), rows top to bottom and end to
// end, so that opaque draws are row copies (a whole image one copy) and keyed
// draws are tight loops. Its canvas draws into it. "Absent" images are empty unique_ptrs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// ---- Colours -------------------------------------------------------------

// 24-bit RGB colour, 0x00RRGGBB; the top byte of a real colour is always 0.
using TColor = std::uint32_t;

constexpr TColor RGBColor(std::uint8_t R, std::uint8_t G, std::uint8_t B) {
  return (TColor(R) << 16) | (TColor(G) << 8) | TColor(B);
}
constexpr std::uint8_t GetRValue(TColor C) {
  return std::uint8_t(C >> 16);
}
constexpr std::uint8_t GetGValue(TColor C) {
  return std::uint8_t(C >> 8);
}
constexpr std::uint8_t GetBValue(TColor C) {
  return std::uint8_t(C);
}

constexpr TColor clBlack = RGBColor(0, 0, 0);
constexpr TColor clWhite = RGBColor(255, 255, 255);
constexpr TColor clNavy = RGBColor(0, 0, 128);
// No colour at all: what a pixel outside an image reads as. It equals no
// pixel, so an image keyed on it draws opaque.
constexpr TColor clNone = 0x1FFFFFFF;

// ---- Rectangles ------------------------------------------------------------

// A rectangle whose Right column and Bottom row lie just outside it.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
};

constexpr TRect Rect(int Left, int Top, int Right, int Bottom) {
  return TRect{Left, Top, Right, Bottom};
}

// ---- Damage ------------------------------------------------------------------
// Every image remembers the rectangles its pixels changed in, so a copy of an
// image that barely changed copies only those, and a window system presents
// only what changed. Nothing of it allocates.

// A moment in the history of every image's pixels, counted across images.
using TDamageStamp = std::uint64_t;
// How many changed rectangles an image remembers; an older change is
// forgotten, and asking for it gives "everything changed".
constexpr int DamageLogSize = 32;

// Changed rectangles, at most twice DamageLogSize of them.
struct TDamage {
  std::array<TRect, 2 * DamageLogSize> Rects;
  int Count = 0;
  bool All = false; // some change is no longer known: treat the whole image as changed
  // Adds R (an empty R is left out); past the capacity, All.
  void Add(const TRect& R);
};

// D's rectangles clipped to a Width x Height picture, the whole of it when
// D.All; what lies outside it left out.
TDamage ClippedDamage(const TDamage& D, int Width, int Height);

// A new stamp: every change noted from here on comes after it.
TDamageStamp DamageNow();

// ---- Limits ----------------------------------------------------------------
// Every size limit of images and pictures, in one place (docs/data.md lists
// them for players). Sizes past a limit raise EOutOfResources before
// anything is allocated.

// Largest side and area of any image: one the program sizes itself
// (SetSize, EncodeBmp24; the whole-level picture of tilewalk-level is the
// largest, up to 2^26 pixels (256 MiB) such as 160 x 160 cells of 50
// pixels) and a picture decoded from a file alike. What a picture costs
// stays in proportion to its file: an uncompressed one needs its pixel data
// in the file (at least a bit a pixel), an RLE one may claim no more pixels
// than its codes can cover (RleCoverage, bmp.h).
constexpr int MaxImageSide = 16384;
constexpr std::int64_t MaxImagePixels = std::int64_t(1) << 26;

// ---- Memory a reader outside the program shares ------------------------------
// An image's pixels may live in memory something else provides and reads: a
// window system's image shared with its server, so that a present of the
// window sends no copy of them. While that reader may still be reading, the
// pixels must not change, so the image has the memory settle (wait for the
// reader) before every write to them.

class TPixelMemory {
public:
  TPixelMemory(std::uint32_t* Data, std::size_t Capacity) : Data(Data), Capacity(Capacity) {}
  virtual ~TPixelMemory() = default;
  TPixelMemory(const TPixelMemory&) = delete;
  TPixelMemory& operator=(const TPixelMemory&) = delete;

  // Room for Capacity pixels.
  std::uint32_t* const Data;
  const std::size_t Capacity;
  // Set by the provider while its reader may be reading the pixels.
  bool Busy = false;
  // Waits until the reader is done with the pixels, and clears Busy.
  virtual void Settle() = 0;
};

// ---- Canvas ----------------------------------------------------------------

class TBitmap;

// Sets the Count pixels from Into on to Color: the one fill under every
// fill of an image (whole image, whole rows, part rows).
void FillPixels(std::uint32_t* Into, std::size_t Count, TColor Color);
// Has the system give the memory of the Count pixels from Into all at once,
// where it can (Linux), when they are many and about to be written: memory
// never written yet, which would otherwise fault page by page.
void PrefaultPixels(std::uint32_t* Into, std::size_t Count);

struct TBrush {
  TColor Color = clWhite;
};

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
};

// Draws into the bitmap that owns it. A new canvas has a solid white brush
// and a solid black pen one pixel wide.
class TCanvas {
public:
  explicit TCanvas(TBitmap& Owner) : Owner(Owner) {}
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TBrush Brush;
  TPen Pen;

  // The whole image.
  TRect ClipRect() const;
  // Fills R with the brush, without R's right column and bottom row.
  void FillRect(const TRect& R);
  // Moves the pen without drawing.
  void MoveTo(int X, int Y);
  // Draws a line with the pen from the pen position to (X, Y), without (X, Y).
  void LineTo(int X, int Y);
  // Puts Image with its top-left corner at (X, Y), clipped to this image,
  // leaving out its TransparentColor when Image->Transparent is on. Does
  // nothing for an absent (null) or empty Image. Drawn onto itself, the
  // image moves as a whole, as if drawn from a copy.
  void Draw(int X, int Y, const TBitmap* Image);
  void Draw(int X, int Y, const std::unique_ptr<TBitmap>& Image) { Draw(X, Y, Image.get()); }
  // Copies rectangle Source of C into rectangle Dest here, pixel for pixel
  // (stretched nearest-pixel when the sizes differ); parts of either
  // rectangle outside its image are left out. Within one image, the copy
  // reads every source pixel as it was before the call.
  void CopyRect(const TRect& Dest, const TCanvas& C, const TRect& Source);
  // Pixels[X, Y]: the colour at (X, Y), clNone outside the image.
  TColor Pixel(int X, int Y) const;
  // Sets one pixel; outside the image nothing happens.
  void SetPixel(int X, int Y, TColor Color);

private:
  // Copies rows SY0 to SY0 + H - 1 of Image, as wide as this image, to rows
  // from DY0 here (Image drawn opaque at (X, Y)): only what changed since
  // the same copy last time, when it was the last whole copy made here.
  void CopyRows(const TBitmap& Image, int X, int Y, int DY0, int SY0, int H);

  TBitmap& Owner;
  int PenX = 0;
  int PenY = 0;
};

// ---- Bitmap ----------------------------------------------------------------

class TBitmap {
public:
  // An empty image (no pixels), not transparent.
  TBitmap() : Canvas(*this) {}
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // Resizing keeps the pixels that stay inside and makes the new ones white;
  // a negative size counts as 0. Raises EOutOfResources past the limits or
  // when the system cannot give the memory.
  void SetWidth(int W) { SetSize(W, FHeight); }
  void SetHeight(int H) { SetSize(FWidth, H); }
  void SetSize(int W, int H);
  // True when the image has no pixels.
  bool Empty() const { return FWidth == 0 || FHeight == 0; }

  // Makes the image the picture of the BMP file Name, resolved against the
  // working directory. On any error it raises (EFOpenError, EInvalidGraphic,
  // EReadError, EOutOfResources past the picture limits or when the system
  // cannot give the memory; all but EFOpenError, whose message names the
  // file, carry Name as their FileName) and the image stays as it was; an
  // empty file gives an empty image.
  void LoadFromFile(const std::string& Name);
  // The same for a BMP file already in memory (no open error possible).
  void LoadFromMemory(std::span<const std::uint8_t> Bytes);
  // Takes over W x H pixels, rows top to bottom (Pixels.size() == W * H).
  void Assign(int W, int H, std::vector<std::uint32_t> Pixels);
  // Keeps the pixels in Memory from now on, as they are, for every size that
  // fits in it (an empty image too); a larger size or an Assign takes them
  // back into memory of the image's own. Memory too small for the pixels now
  // is left unused.
  void UseMemory(std::shared_ptr<TPixelMemory> Memory);

  // Drawing leaves out TransparentColor while Transparent is on.
  bool Transparent = false;
  TColor TransparentColor = clNone;

  TCanvas Canvas;

  // Row Y's pixels, Width() of them; Y must lie inside the image.
  std::uint32_t* ScanLine(int Y) {
    NoteWholeDamage();
    return Row(Y);
  }
  const std::uint32_t* ScanLine(int Y) const {
    if (FFillPending)
      SettleFill();
    return FData + std::size_t(Y) * std::size_t(FWidth);
  }
  // Every pixel, rows top to bottom and end to end (none for an empty image).
  std::span<const std::uint32_t> Pixels() const {
    return {ScanLine(0), std::size_t(FWidth) * std::size_t(FHeight)};
  }

  // Adds to Out the rectangles whose pixels may have changed after Since (a
  // DamageNow() value); Out.All when some of them are forgotten. A writable
  // ScanLine counts as a change of the whole image.
  void DamageSince(TDamageStamp Since, TDamage& Out) const;

private:
  friend class TCanvas;
  // Row Y for the canvas, which notes what it changes itself.
  std::uint32_t* Row(int Y) {
    if (FFillPending)
      SettleFill();
    Writing();
    return FData + std::size_t(Y) * std::size_t(FWidth);
  }
  // Before any write of the pixels: a reader outside the program is done.
  void Writing() const {
    if (FShared && FShared->Busy)
      FShared->Settle();
  }
  // Makes the pixels those of memory of the image's own (OutOfResources when
  // there is none), N of them, unwritten.
  void OwnPixels(std::size_t N);
  // Notes that the pixels of R (clipped to the image) changed now.
  void NoteDamage(const TRect& R) const { FDamage.Note(R, FWidth, FHeight); }
  void NoteWholeDamage() const { NoteDamage(TRect{0, 0, FWidth, FHeight}); }
  // What this image copied last as a whole: Source's pixels at (X, Y), equal
  // to them at Stamp. The next identical copy needs only what either image
  // changed since then.
  struct TMirror {
    std::uint64_t Source = 0; // the source's Id; 0 none
    int X = 0, Y = 0, SourceW = 0, SourceH = 0, W = 0, H = 0;
    TDamageStamp Stamp = 0;
    bool operator==(const TMirror&) const = default;
  };
  // All the image remembers of its changes, in fixed room: the last
  // DamageLogSize changed rectangles, each with its stamp, and the mirror of
  // the last whole copy into it.
  class TDamageLog {
  public:
    // Notes that R (clipped to a W x H image) changed now.
    void Note(const TRect& R, int W, int H);
    // Adds to Out the rectangles changed after Since; Out.All when some of
    // them are forgotten.
    void Since(TDamageStamp Since, TDamage& Out) const;
    TMirror Mirror;

  private:
    struct TChange {
      TRect R;
      TDamageStamp Stamp = 0;
    };
    // The changes, oldest first from First, in a ring; Forgotten is the
    // newest stamp no longer listed.
    std::array<TChange, DamageLogSize> Changes{};
    int First = 0;
    int Count = 0;
    TDamageStamp Forgotten = DamageNow();
  };
  // A fill of the whole image is only noted, and done when a pixel is next
  // touched; an opaque draw over the whole image drops it unseen. A frame
  // clears the buffer and then covers it with the background, and this
  // saves that pass over the buffer. Every pixel access goes through
  // ScanLine, so nothing can see the difference.
  void SettleFill() const;

  int FWidth = 0;
  int FHeight = 0;
  // The pixels, FWidth x FHeight, in one of: the pixels Assign took over,
  // memory the image made (not written until it is drawn on), memory from
  // outside (UseMemory).
  std::uint32_t* FData = nullptr;
  std::vector<std::uint32_t> FTaken;
  std::unique_ptr<std::uint32_t[]> FOwn;
  std::shared_ptr<TPixelMemory> FShared;
  mutable bool FFillPending = false;
  TColor FFillColor = clWhite;
  // The waiting fill's change is in the log already (a resize's new white
  // pixels): whoever looked since has made it be done.
  bool FFillNoted = false;
  // Noted by reads too (a const ScanLine settles a pending fill).
  mutable TDamageLog FDamage;
  const std::uint64_t FId = NewImageId();
  static std::uint64_t NewImageId();
};

// ---- What a window shows -----------------------------------------------------
// A window system keeps a copy of the image it shows (the window's pixels);
// each present copies only what changed since the last. Every backend's
// Present asks one of these which rectangles that is.

class TShownDamage {
public:
  // Fills Out (empty when given) with the rectangles Image changed in since
  // the last Take, each inside Image, and notes that the window now shows
  // Image as it is. The first time, after Invalidate, when Image's size
  // changed or when its changes are no longer known, that is the whole
  // image: Out.All, with the whole image as its one rectangle. False when
  // there is nothing to copy (nothing changed, or Image is empty).
  bool Take(const TBitmap& Image, TDamage& Out);
  // The window no longer shows what was copied (made anew, painted over by
  // the system): the next Take gives the whole image.
  void Invalidate() { Whole = true; }

private:
  TDamageStamp Shown = 0; // the window shows the image as it was at Shown ...
  int ShownW = 0;         // ... when it was ShownW x ShownH
  int ShownH = 0;
  bool Whole = true; // the next Take gives the whole image
};

// Releases Image; an absent Image is left alone.
inline void Free(std::unique_ptr<TBitmap>& Image) {
  Image.reset();
}
