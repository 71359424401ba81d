// Images and their canvases: the pictures every part of the game draws with.
//
// A TBitmap holds 32-bit pixels (0x00RRGGBB), rows top to bottom and end to
// end, so that opaque draws are row copies (a whole image one copy) and keyed
// draws are tight loops. Its canvas draws into it. "Absent" images are empty unique_ptrs.
#pragma once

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

// ---- Limits ----------------------------------------------------------------

// Largest side and area an image may have; larger sizes raise
// EOutOfResources before anything is allocated.
constexpr int MaxImageSide = 16384;
constexpr std::int64_t MaxImagePixels = std::int64_t(1) << 26; // 256 MiB of pixels

// ---- Canvas ----------------------------------------------------------------

class TBitmap;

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
  // nothing for an absent (null) or empty Image.
  void Draw(int X, int Y, const TBitmap* Image);
  void Draw(int X, int Y, const std::unique_ptr<TBitmap>& Image) { Draw(X, Y, Image.get()); }
  // Copies rectangle Source of C into rectangle Dest here, pixel for pixel
  // (stretched nearest-pixel when the sizes differ); parts of either
  // rectangle outside its image are left out.
  void CopyRect(const TRect& Dest, const TCanvas& C, const TRect& Source);
  // Pixels[X, Y]: the colour at (X, Y), clNone outside the image.
  TColor Pixel(int X, int Y) const;
  // Sets one pixel; outside the image nothing happens.
  void SetPixel(int X, int Y, TColor Color);

private:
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
  // a negative size counts as 0. Raises EOutOfResources past the limits.
  void SetWidth(int W) { SetSize(W, FHeight); }
  void SetHeight(int H) { SetSize(FWidth, H); }
  void SetSize(int W, int H);
  // True when the image has no pixels.
  bool Empty() const { return FWidth == 0 || FHeight == 0; }

  // Makes the image the picture of the BMP file Name, resolved against the
  // working directory. On any error it raises (EFOpenError, EInvalidGraphic,
  // EReadError, EOutOfResources; all but EFOpenError, whose message names the
  // file, carry Name as their FileName) and the image stays as it was; an
  // empty file gives an empty image.
  void LoadFromFile(const std::string& Name);
  // The same for a BMP file already in memory (no open error possible).
  void LoadFromMemory(std::span<const std::uint8_t> Bytes);
  // Takes over W x H pixels, rows top to bottom (Pixels.size() == W * H).
  void Assign(int W, int H, std::vector<std::uint32_t> Pixels);

  // Drawing leaves out TransparentColor while Transparent is on.
  bool Transparent = false;
  TColor TransparentColor = clNone;

  TCanvas Canvas;

  // Row Y's pixels, Width() of them; Y must lie inside the image.
  std::uint32_t* ScanLine(int Y) {
    if (FFillPending)
      SettleFill();
    return FPixels.data() + std::size_t(Y) * std::size_t(FWidth);
  }
  const std::uint32_t* ScanLine(int Y) const {
    if (FFillPending)
      SettleFill();
    return FPixels.data() + std::size_t(Y) * std::size_t(FWidth);
  }
  // Every pixel, rows top to bottom and end to end (none for an empty image).
  std::span<const std::uint32_t> Pixels() const {
    return {ScanLine(0), std::size_t(FWidth) * std::size_t(FHeight)};
  }

private:
  friend class TCanvas;
  // A fill of the whole image is only noted, and done when a pixel is next
  // touched; an opaque draw over the whole image drops it unseen. A frame
  // clears the buffer and then covers it with the background, and this
  // saves that pass over the buffer. Every pixel access goes through
  // ScanLine, so nothing can see the difference.
  void SettleFill() const;

  int FWidth = 0;
  int FHeight = 0;
  mutable std::vector<std::uint32_t> FPixels;
  mutable bool FFillPending = false;
  TColor FFillColor = clWhite;
};

// Releases Image; an absent Image is left alone.
inline void Free(std::unique_ptr<TBitmap>& Image) {
  Image.reset();
}
