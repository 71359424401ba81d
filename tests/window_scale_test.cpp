// SPDX-License-Identifier: Zlib
// A window at a whole multiple of its pixels: which scale fits, where the
// window goes, where a press lands and the pixels and rectangles presented.
#include "platform/desktop.h"
#include "platform/window_scale.h"

#include <gtest/gtest.h>

namespace {

// The frame is added once, not scaled: at twice the size, 2 * 600 + 31 = 1231 rows are needed, so
// a work area of 1230 gives 1. The result stays within 1 and MaxScale, even where not even the
// single size fits.
TEST(WindowScale, FitsTheLargestWholeMultipleIntoTheWorkArea) {
  struct TRow {
    const char* Name;
    int FrameW, FrameH, WorkW, WorkH;
    int Scale;
  };
  const TRow Rows[] = {
      {"1024 x 768", 0, 0, 1024, 768, 1},
      {"exactly twice", 0, 0, 1600, 1200, 2},
      {"a pixel short of twice", 0, 0, 1600, 1199, 1},
      {"3840 x 2160", 0, 0, 3840, 2160, 3},
      {"never past the largest", 0, 0, 10000, 10000, MaxScale},
      {"smaller than the window", 0, 0, 640, 480, 1},
      {"a frame that does not fit twice", 8, 31, 1600, 1230, 1},
      {"a frame that fits twice", 8, 31, 1608, 1231, 2},
  };
  for (const TRow& R : Rows)
    EXPECT_EQ(FittingScale(800, 600, R.FrameW, R.FrameH, R.WorkW, R.WorkH), R.Scale) << R.Name;
}

// The size is kept and only the position moves. In the second row the right edge would be 384 +
// 1600 = 1984, 64 past 1920, so Left becomes 320. A window too large for the area keeps its top
// left corner on it, running over at the right and bottom.
TEST(WindowScale, MovesTheWindowOntoTheWorkArea) {
  struct TRow {
    const char* Name;
    int Left, Top, Width, Height;
    TRect Work;
    TRect Place;
  };
  const TRow Rows[] = {
      {"it fits", 384, 228, 1600, 1200, Rect(0, 0, 2048, 1536), Rect(384, 228, 1984, 1428)},
      {"past the right and bottom", 384, 228, 1600, 1200, Rect(0, 0, 1920, 1400),
       Rect(320, 200, 1920, 1400)},
      {"larger than the work area", 384, 228, 1600, 1200, Rect(0, 0, 1280, 800),
       Rect(0, 0, 1600, 1200)},
      {"a work area below a panel", 10, 5, 800, 600, Rect(0, 30, 1024, 768),
       Rect(10, 30, 810, 630)},
      {"a second screen", 384, 228, 1600, 1200, Rect(1920, 0, 3840, 1200),
       Rect(1920, 0, 3520, 1200)},
  };
  for (const TRow& R : Rows) {
    const TRect P = OntoWork(R.Left, R.Top, R.Width, R.Height, R.Work);
    EXPECT_TRUE(P.Left == R.Place.Left && P.Top == R.Place.Top && P.Right == R.Place.Right &&
                P.Bottom == R.Place.Bottom)
        << R.Name << ": (" << P.Left << ", " << P.Top << ", " << P.Right << ", " << P.Bottom << ")";
  }
}

TEST(WindowScale, APressAnywhereInAPixelsSquareIsThatPixel) {
  // The range covers two whole pixels left of zero, where plain division would round the wrong
  // way: at scale 3, window pixel -1 belongs to pixel -1, not 0.
  for (int Scale = 1; Scale <= MaxScale; ++Scale)
    for (int V = -2 * Scale; V < 3 * Scale; ++V) {
      const int Pixel = UnscaledPress(V, Scale);
      EXPECT_TRUE(Pixel * Scale <= V && V < (Pixel + 1) * Scale)
          << "scale " << Scale << ", window pixel " << V << " gave " << Pixel;
    }
}

TEST(WindowScale, ScaledPixelsAreSquaresAndTheirRectanglesScaleWithThem) {
  TBitmap B;
  B.SetWidth(4);
  B.SetHeight(2);
  // The pixels get the distinct values 1 to 8, so a misplaced one shows.
  for (int Y = 0; Y < 2; ++Y)
    for (int X = 0; X < 4; ++X)
      B.ScanLine(Y)[X] = std::uint32_t(Y * 4 + X + 1);
  TScaledPixels S;
  TDamage D;
  // Smaller than the image on purpose: the first Update must widen it to the whole.
  D.Add(Rect(1, 0, 3, 2));
  S.Update(B, 3, D); // new: the whole image
  // The loops below index by these sizes, so a wrong one has to stop the test here.
  ASSERT_EQ(S.Width(), 12);
  ASSERT_EQ(S.Height(), 6);
  // Window pixel (7, 4) comes from image pixel (2, 1), whose value is 1 * 4 + 2 + 1 = 7.
  for (int Y = 0; Y < 6; ++Y)
    for (int X = 0; X < 12; ++X)
      ASSERT_EQ(S.Pixels()[Y * 12 + X], std::uint32_t(Y / 3 * 4 + X / 3 + 1)) << X << ", " << Y;
  // Update rewrites the damage it is given, from image pixels to window pixels.
  ASSERT_EQ(D.Count, 1);
  EXPECT_EQ(D.Rects[0].Right, 12);
  EXPECT_EQ(D.Rects[0].Bottom, 6);

  // Then only what changed, three times as large; an empty rectangle goes.
  B.ScanLine(1)[2] = 99;
  B.ScanLine(0)[0] = 77; // not in the damage: the window keeps the old pixel
  TDamage Next;
  Next.Add(Rect(2, 1, 3, 2));
  // Set directly rather than through Add, so that Update itself has to drop it.
  Next.Rects[1] = Rect(5, 0, 9, 1); // outside the image
  Next.Count = 2;
  S.Update(B, 3, Next);
  ASSERT_EQ(Next.Count, 1);
  // (2, 1, 3, 2) times 3.
  EXPECT_TRUE(Next.Rects[0].Left == 6 && Next.Rects[0].Top == 3 && Next.Rects[0].Right == 9 &&
              Next.Rects[0].Bottom == 6);
  // Row 4, column 7 lies in the square of the changed pixel (2, 1).
  EXPECT_EQ(S.Pixels()[4 * 12 + 7], 99u);
  EXPECT_EQ(S.Pixels()[0], 1u);
}

} // namespace
