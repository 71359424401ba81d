// SPDX-License-Identifier: Zlib
// Images and canvases: the behaviours every drawing routine relies on.
#include "platform/errors.h"
#include "platform/graphics.h"
#include "tests/node_skip.h"
#include "tests/test_files.h"
#ifdef _WIN32
#include "platform/win32/wide.h"
#endif

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr TColor W = clWhite, K = clBlack, R = RGBColor(255, 0, 0), G = RGBColor(0, 255, 0),
                 B = RGBColor(0, 0, 255), N = clNavy, B2 = RGBColor(0, 0, 64);

} // namespace

TEST(Bitmap, NewImageIsEmptyAndOpaque) {
  TBitmap Bmp;
  EXPECT_TRUE(Bmp.Empty());
  EXPECT_EQ(Bmp.Width(), 0);
  EXPECT_EQ(Bmp.Height(), 0);
  EXPECT_FALSE(Bmp.Transparent);
}

TEST(Bitmap, WidthThenHeightGivesAllWhite) {
  TBitmap Bmp;
  Bmp.SetWidth(4);
  EXPECT_TRUE(Bmp.Empty()) << "a width alone makes no pixels";
  Bmp.SetHeight(2);
  EXPECT_EQ(RowsOf(Bmp), Filled(4, 2, W));
}

TEST(Bitmap, ResizeKeepsPixelsInsideAndWhitensNewOnes) {
  auto Bmp = MakeBitmap({{R, G}, {B, K}});
  Bmp->SetSize(3, 1);
  EXPECT_EQ(RowsOf(*Bmp), (TPixelRows{{R, G, W}}));
}

TEST(Bitmap, SizesPastTheLimitRaiseBeforeAllocating) {
  struct {
    const char* Name;
    int W, H;
  } Rows[] = {
      {"side too wide", MaxImageSide + 1, 1},
      {"side too high", 1, MaxImageSide + 1},
      {"area too large", MaxImageSide, MaxImageSide},
  };
  for (const auto& Row : Rows) {
    TBitmap Bmp;
    Bmp.SetSize(2, 2);
    EXPECT_THROW(Bmp.SetSize(Row.W, Row.H), EOutOfResources) << Row.Name;
    EXPECT_EQ(Bmp.Width(), 2) << Row.Name << ": the image stays as it was";
  }
}

TEST(Bitmap, NegativeSizeCountsAsZero) {
  TBitmap Bmp;
  Bmp.SetSize(-5, 3);
  EXPECT_TRUE(Bmp.Empty());
}

TEST(Bitmap, FreeOfAbsentImageDoesNothing) {
  std::unique_ptr<TBitmap> Absent;
  Free(Absent);
  EXPECT_FALSE(Absent);
  auto Present = std::make_unique<TBitmap>();
  Free(Present);
  EXPECT_FALSE(Present);
}

TEST(Bitmap, OpenFailureNamesTheFullPathAndReasonAndKeepsTheImage) {
  TTempDir Dir;
  Dir.Write("Data/Folder.bmp/x", "");
  TChangeDir In(Dir.Path);
  struct TRow {
    const char* Name;
    std::string Path, Reason;
  };
#ifdef _WIN32
  // The reasons in the system's own words, as a Windows program gives them.
  constexpr unsigned long FileNotFound = 2, AccessDenied = 5, InvalidName = 123;
  const TRow Rows[] = {
      {"Data\\Missing.bmp", Dir / "Data\\Missing.bmp", SystemText(FileNotFound)},
      {"Data\\Folder.bmp", Dir / "Data\\Folder.bmp", SystemText(AccessDenied)},
      // An endless device is no picture: refused before a byte is read.
      {"NUL", "\\\\.\\NUL", "Not a regular file"},
      {"Data\\\x1b[2J\x01.bmp", Dir / "Data\\\\x1B[2J\\x01.bmp", SystemText(InvalidName)},
  };
#else
  const TRow Rows[] = {
      {"Data\\Missing.bmp", Dir / "Data/Missing.bmp", "No such file or directory"},
      {"Data\\Folder.bmp", Dir / "Data/Folder.bmp", "Is a directory"},
      // An endless device is no picture: refused before a byte is read.
      {"/dev/zero", "/dev/zero", "Not a regular file"},
      {"Data\\\x1b[2J\x01.bmp", Dir / "Data/\\x1B[2J\\x01.bmp", "No such file or directory"},
  };
#endif
  for (const auto& Row : Rows) {
    auto Bmp = MakeBitmap({{R}});
    try {
      Bmp->LoadFromFile(Row.Name);
      ADD_FAILURE() << Row.Name << ": no error";
    } catch (const EFOpenError& E) {
      EXPECT_EQ(E.Message(), "Cannot open file \"" + Row.Path + "\". " + Row.Reason);
    }
    EXPECT_EQ(RowsOf(*Bmp), (TPixelRows{{R}})) << Row.Name;
  }
}

TEST(Bitmap, LoadsByWindowsNameFromTheWorkingDirectory) {
  TTempDir Dir;
  Dir.Write("Data/Pic.bmp", Bmp24({{R, G}, {B, K}}));
  TChangeDir In(Dir.Path);
  TBitmap Bmp;
  Bmp.LoadFromFile("Data\\Pic.bmp");
  EXPECT_EQ(RowsOf(Bmp), (TPixelRows{{R, G}, {B, K}}));
}

// A picture's name may stand for a pipe nobody writes to: the load must not
// wait for a writer that never comes, and reads it as the empty file it is.
TEST(Bitmap, PipeWithoutWriterLoadsAsEmptyInsteadOfWaiting) {
  SKIP_IN_NODE(NodeLacks::Fifos);
  SKIP_ON_WINDOWS(NeedsFifo);
  TTempDir Dir;
  Dir.Write("Data/x", "");
  ASSERT_EQ(MakeFifo(Dir / "Data/Pipe.bmp"), 0);
  TChangeDir In(Dir.Path);
  auto Bmp = MakeBitmap({{R}});
  Bmp->LoadFromFile("Data\\Pipe.bmp");
  EXPECT_TRUE(Bmp->Empty());
}

TEST(Canvas, NewCanvasHasWhiteBrushBlackPenAndWholeClip) {
  TBitmap Bmp;
  Bmp.SetSize(4, 2);
  EXPECT_EQ(Bmp.Canvas.Brush.Color, clWhite);
  EXPECT_EQ(Bmp.Canvas.Pen.Color, clBlack);
  EXPECT_EQ(Bmp.Canvas.Pen.Width, 1);
  TRect Clip = Bmp.Canvas.ClipRect();
  EXPECT_EQ(std::tie(Clip.Left, Clip.Top, Clip.Right, Clip.Bottom), std::make_tuple(0, 0, 4, 2));
}

TEST(Canvas, PixelOutsideReadsAsNoColour) {
  auto Bmp = MakeBitmap({{R, G}});
  EXPECT_EQ(Bmp->Canvas.Pixel(1, 0), G);
  for (auto [X, Y] : {std::pair{-1, 0}, {2, 0}, {0, -1}, {0, 1}})
    EXPECT_EQ(Bmp->Canvas.Pixel(X, Y), clNone) << X << "," << Y;
}

// Every way a fill can go: the whole image, whole rows, part rows, each
// clipped or not, on a white 4 x 4 image.
TEST(Canvas, FillRectLeavesOutRightColumnAndBottomRow) {
  const std::vector<TColor> Wh(4, W);
  struct {
    const char* Name;
    TRect R;
    TPixelRows Want;
  } Rows[] = {
      {"whole image", Rect(0, 0, 4, 4), Filled(4, 4, N)},
      {"whole image, clipped", Rect(-5, -5, 9, 9), Filled(4, 4, N)},
      {"whole rows at the top", Rect(0, 0, 4, 2), {{N, N, N, N}, {N, N, N, N}, Wh, Wh}},
      {"whole rows in the middle", Rect(0, 1, 4, 3), {Wh, {N, N, N, N}, {N, N, N, N}, Wh}},
      {"one whole row at the bottom", Rect(0, 3, 4, 4), {Wh, Wh, Wh, {N, N, N, N}}},
      {"whole rows, clipped", Rect(-1, 2, 5, 7), {Wh, Wh, {N, N, N, N}, {N, N, N, N}}},
      {"part of one row", Rect(1, 0, 3, 1), {{W, N, N, W}, Wh, Wh, Wh}},
      {"part rows", Rect(1, 1, 4, 3), {Wh, {W, N, N, N}, {W, N, N, N}, Wh}},
      {"part rows, clipped",
       Rect(-2, -2, 2, 9),
       {{N, N, W, W}, {N, N, W, W}, {N, N, W, W}, {N, N, W, W}}},
      {"empty", Rect(2, 0, 2, 2), Filled(4, 4, W)},
      {"inverted", Rect(3, 2, 1, 0), Filled(4, 4, W)},
      {"outside", Rect(4, 0, 9, 2), Filled(4, 4, W)},
  };
  for (const auto& Row : Rows) {
    TBitmap Bmp;
    Bmp.SetSize(4, 4);
    Bmp.Canvas.Brush.Color = N;
    Bmp.Canvas.FillRect(Row.R);
    EXPECT_EQ(RowsOf(Bmp), Row.Want) << Row.Name;
  }
}

// Fills long enough for the string stores of FillPixels: every pixel of
// their rows and none beside them.
TEST(Canvas, LongFillsCoverEveryPixelOfTheirRowsAndNoOther) {
  struct {
    const char* Name;
    int W, H;
    TRect R;
  } Rows[] = {
      {"whole image", 64, 40, Rect(0, 0, 64, 40)},
      {"whole rows", 64, 40, Rect(0, 5, 64, 31)},
      {"whole rows, clipped", 64, 40, Rect(-3, 20, 70, 50)},
      {"part of a long row", 2000, 3, Rect(100, 1, 1601, 2)},
      {"part rows, clipped", 1500, 4, Rect(-5, -1, 1499, 3)},
  };
  for (const auto& Row : Rows) {
    TBitmap Bmp;
    Bmp.SetSize(Row.W, Row.H);
    Bmp.Canvas.Brush.Color = N;
    Bmp.Canvas.FillRect(Row.R);
    int Wrong = 0, FirstX = -1, FirstY = -1;
    for (int Y = 0; Y < Row.H; ++Y)
      for (int X = 0; X < Row.W; ++X) {
        const bool In = X >= Row.R.Left && X < Row.R.Right && Y >= Row.R.Top && Y < Row.R.Bottom;
        if (Bmp.Canvas.Pixel(X, Y) != (In ? N : W) && Wrong++ == 0) {
          FirstX = X;
          FirstY = Y;
        }
      }
    EXPECT_EQ(Wrong, 0) << Row.Name << ": first wrong pixel (" << FirstX << ", " << FirstY
                        << ") is " << std::hex << Bmp.Canvas.Pixel(FirstX, FirstY);
  }
}

TEST(Canvas, WholeFillIsSeenByEveryLaterUse) {
  // A fill of the whole image is done lazily; nothing may tell.
  auto Src = MakeBitmap({{R, G}, {B, K}});
  auto KeyedSrc = MakeBitmap({{R, G}, {G, G}});
  KeyedSrc->TransparentColor = G;
  KeyedSrc->Transparent = true;
  struct {
    const char* Name;
    std::function<TPixelRows(TBitmap&)> After;
    TPixelRows Want;
  } Rows[] = {
      {"read back", [](TBitmap& B) { return RowsOf(B); }, Filled(2, 2, N)},
      {"opaque draw over part",
       [&](TBitmap& B) {
         B.Canvas.Draw(1, 0, Src);
         return RowsOf(B);
       },
       {{N, R}, {N, B}}},
      {"opaque draw over all",
       [&](TBitmap& B) {
         B.Canvas.Draw(0, 0, Src);
         return RowsOf(B);
       },
       {{R, G}, {B, K}}},
      {"keyed draw over all",
       [&](TBitmap& B) {
         B.Canvas.Draw(0, 0, KeyedSrc);
         return RowsOf(B);
       },
       {{R, N}, {N, N}}},
      {"one pixel set",
       [](TBitmap& B) {
         B.Canvas.SetPixel(0, 0, R);
         return RowsOf(B);
       },
       {{R, N}, {N, N}}},
      {"resized",
       [](TBitmap& B) {
         B.SetSize(3, 1);
         return RowsOf(B);
       },
       {{N, N, W}}},
      {"drawn elsewhere",
       [](TBitmap& B) {
         TBitmap Dst;
         Dst.SetSize(2, 2);
         Dst.Canvas.Draw(0, 0, &B);
         return RowsOf(Dst);
       },
       Filled(2, 2, N)},
      {"filled again in part",
       [](TBitmap& B) {
         B.Canvas.Brush.Color = R;
         B.Canvas.FillRect(Rect(0, 0, 1, 2));
         return RowsOf(B);
       },
       {{R, N}, {R, N}}},
      {"opaque draw over whole rows, not all",
       [](TBitmap& B) {
         B.Canvas.Draw(0, 1, MakeBitmap({{R, G}}));
         return RowsOf(B);
       },
       {{N, N}, {R, G}}},
      {"opaque draw over whole rows, twice",
       [](TBitmap& B) {
         const auto Row = MakeBitmap({{R, G}});
         B.Canvas.Draw(0, 0, Row);
         B.Canvas.Brush.Color = B2;
         B.Canvas.FillRect(B.Canvas.ClipRect());
         B.Canvas.Draw(0, 0, Row);
         return RowsOf(B);
       },
       {{R, G}, {B2, B2}}},
  };
  for (const auto& Row : Rows) {
    TBitmap Bmp;
    Bmp.SetSize(2, 2);
    Bmp.Canvas.Brush.Color = N;
    Bmp.Canvas.FillRect(Bmp.Canvas.ClipRect());
    EXPECT_EQ(Row.After(Bmp), Row.Want) << Row.Name;
  }
}

TEST(Canvas, LineToLeavesOutTheEndPoint) {
  struct {
    const char* Name;
    int X0, Y0, X1, Y1;
    TPixelRows Want;
  } Rows[] = {
      {"right", 0, 0, 3, 0, {{K, K, K, W}, {W, W, W, W}}},
      {"left", 3, 1, 0, 1, {{W, W, W, W}, {W, K, K, K}}},
      {"down", 2, 0, 2, 2, {{W, W, K, W}, {W, W, K, W}}},
      {"to itself", 1, 1, 1, 1, Filled(4, 2, W)},
      {"from outside", -2, 0, 2, 0, {{K, K, W, W}, {W, W, W, W}}},
  };
  for (const auto& Row : Rows) {
    TBitmap Bmp;
    Bmp.SetSize(4, 2);
    Bmp.Canvas.MoveTo(Row.X0, Row.Y0);
    Bmp.Canvas.LineTo(Row.X1, Row.Y1);
    EXPECT_EQ(RowsOf(Bmp), Row.Want) << Row.Name;
  }
}

TEST(Canvas, DrawIsClippedToTheDestination) {
  struct {
    const char* Name;
    int X, Y;
    TPixelRows Want;
  } Rows[] = {
      {"inside", 1, 0, {{W, R, G, W}, {W, B, K, W}}},
      {"left and top cut", -1, -1, {{K, W, W, W}, {W, W, W, W}}},
      {"right and bottom cut", 3, 1, {{W, W, W, W}, {W, W, W, R}}},
      {"wholly outside", 4, 0, Filled(4, 2, W)},
      {"far outside", -2147483647, 2147483647, Filled(4, 2, W)},
  };
  auto Src = MakeBitmap({{R, G}, {B, K}});
  for (const auto& Row : Rows) {
    TBitmap Dst;
    Dst.SetSize(4, 2);
    Dst.Canvas.Draw(Row.X, Row.Y, Src);
    EXPECT_EQ(RowsOf(Dst), Row.Want) << Row.Name;
  }
}

TEST(Canvas, DrawOfAbsentOrEmptyImageDoesNothing) {
  TBitmap Dst;
  Dst.SetSize(4, 2);
  std::unique_ptr<TBitmap> Absent;
  TBitmap Empty;
  Dst.Canvas.Draw(0, 0, Absent);
  Dst.Canvas.Draw(0, 0, &Empty);
  EXPECT_EQ(RowsOf(Dst), Filled(4, 2, W));
}

TEST(Canvas, TransparentDrawLeavesOutTheKeyColourAsItIsNow) {
  auto Src = MakeBitmap({{R, G}, {G, B}});
  Src->TransparentColor = G;
  Src->Transparent = true;
  // The key is judged on the pixels at the time of drawing, not when it was set.
  Src->Canvas.SetPixel(1, 1, G);
  TBitmap Dst;
  Dst.SetSize(2, 2);
  Dst.Canvas.Brush.Color = N;
  Dst.Canvas.FillRect(Dst.Canvas.ClipRect());
  Dst.Canvas.Draw(0, 0, Src);
  EXPECT_EQ(RowsOf(Dst), (TPixelRows{{R, N}, {N, N}}));

  Src->Transparent = false;
  Dst.Canvas.Draw(0, 0, Src);
  EXPECT_EQ(RowsOf(Dst), (TPixelRows{{R, G}, {G, G}})) << "with the switch off it draws opaque";
}

TEST(Canvas, KeyThatIsNoColourDrawsOpaque) {
  auto Src = MakeBitmap({{R, G}});
  Src->TransparentColor = clNone;
  Src->Transparent = true;
  TBitmap Dst;
  Dst.SetSize(2, 1);
  Dst.Canvas.Draw(0, 0, Src);
  EXPECT_EQ(RowsOf(Dst), (TPixelRows{{R, G}}));
}

TEST(Canvas, CopyRectCopiesPixelForPixelAndSkipsWhatLiesOutside) {
  struct {
    const char* Name;
    TRect Dest, Source;
    TPixelRows Want;
  } Rows[] = {
      {"whole", Rect(0, 0, 2, 2), Rect(0, 0, 2, 2), {{R, G, W, W}, {B, K, W, W}}},
      {"shifted", Rect(2, 0, 4, 1), Rect(0, 1, 2, 2), {{W, W, B, K}, {W, W, W, W}}},
      {"source past its right edge",
       Rect(0, 0, 2, 2),
       Rect(1, 0, 3, 2),
       {{G, W, W, W}, {K, W, W, W}}},
      {"source left of its image",
       Rect(0, 0, 2, 1),
       Rect(-1, 0, 1, 1),
       {{W, R, W, W}, {W, W, W, W}}},
      {"dest past the edge", Rect(3, 1, 5, 3), Rect(0, 0, 2, 2), {{W, W, W, W}, {W, W, W, R}}},
      {"stretched", Rect(0, 0, 4, 2), Rect(0, 0, 2, 1), {{R, R, G, G}, {R, R, G, G}}},
  };
  auto Src = MakeBitmap({{R, G}, {B, K}});
  for (const auto& Row : Rows) {
    TBitmap Dst;
    Dst.SetSize(4, 2);
    Dst.Canvas.CopyRect(Row.Dest, Src->Canvas, Row.Source);
    EXPECT_EQ(RowsOf(Dst), Row.Want) << Row.Name;
  }
}

// A seeded run of every kind of canvas operation, its pixels hashed after
// each stretch of 50: the same on every system and compiler (a 16-bit
// wchar_t once turned whole-row fills into half-filled pixels on Windows
// alone). Everything here is integer arithmetic of our own, no library
// distribution, and every draw of the generator is its own statement (the
// order in which a call's arguments are worked out is the compiler's: g++
// and clang differ), so the run itself is the same everywhere.
TEST(Canvas, ARandomRunGivesTheSamePixelsOnEverySystem) {
  std::uint32_t State = 20261218;
  auto Next = [&](std::uint32_t Below) {
    State ^= State << 13;
    State ^= State >> 17;
    State ^= State << 5;
    return int(State % Below);
  };
  const TColor Palette[] = {clWhite,
                            clBlack,
                            clNavy,
                            RGBColor(255, 0, 255),
                            RGBColor(0x12, 0x34, 0x56),
                            RGBColor(0x80, 0, 0x80)};
  auto Colour = [&] { return Palette[Next(6)]; };
  std::array<TBitmap, 3> Images;
  Images[0].SetSize(24, 16);
  Images[1].SetSize(12, 9);
  Images[2].SetSize(8, 8);
  Images[2].TransparentColor = RGBColor(255, 0, 255);
  auto Coord = [&](int Side) { return Next(std::uint32_t(Side + 9)) - 4; };
  auto AnyRect = [&](const TBitmap& B) {
    const int Left = Coord(B.Width());
    const int Top = Coord(B.Height());
    const int Right = Coord(B.Width());
    const int Bottom = Coord(B.Height());
    return Rect(Left, Top, Right, Bottom);
  };
  auto Hash = [&] {
    std::uint64_t H = 1469598103934665603u;
    auto Mix = [&](std::uint32_t V) {
      for (int I = 0; I < 4; ++I)
        H = (H ^ ((V >> (8 * I)) & 0xFF)) * 1099511628211u;
    };
    for (const TBitmap& B : Images) {
      Mix(std::uint32_t(B.Width()));
      Mix(std::uint32_t(B.Height()));
      for (int Y = 0; Y < B.Height(); ++Y)
        for (int X = 0; X < B.Width(); ++X)
          Mix(B.Canvas.Pixel(X, Y));
    }
    return H;
  };
  std::vector<std::uint64_t> Got;
  for (int Op = 1; Op <= 400; ++Op) {
    TBitmap& T = Images[std::size_t(Next(3))];
    TBitmap& S = Images[std::size_t(Next(3))];
    switch (Next(8)) {
    case 0: { // the whole image, whole rows, or any rectangle, clipped or not
      T.Canvas.Brush.Color = Colour();
      const int Kind = Next(3);
      TRect R = Kind == 0 ? T.Canvas.ClipRect() : AnyRect(T);
      if (Kind == 1) {
        R.Left = -Next(3);
        R.Right = T.Width() + Next(3);
      }
      T.Canvas.FillRect(R);
      break;
    }
    case 1: {
      const int X = Coord(T.Width());
      const int Y = Coord(T.Height());
      T.Canvas.SetPixel(X, Y, Colour());
      break;
    }
    case 2: {
      T.Canvas.Pen.Color = Colour();
      const int X0 = Coord(T.Width());
      const int Y0 = Coord(T.Height());
      T.Canvas.MoveTo(X0, Y0);
      const int X1 = Coord(T.Width());
      const int Y1 = Coord(T.Height());
      T.Canvas.LineTo(X1, Y1);
      break;
    }
    case 3: // opaque, or keyed; onto itself too
    case 4: {
      S.Transparent = Next(2) == 1;
      const int X = Coord(T.Width());
      const int Y = Coord(T.Height());
      T.Canvas.Draw(X, Y, &S);
      S.Transparent = false;
      break;
    }
    case 5: // stretched, or onto itself
    case 6: {
      const TRect To = AnyRect(T);
      const TRect From = AnyRect(S);
      T.Canvas.CopyRect(To, S.Canvas, From);
      break;
    }
    default: {
      const int W = 3 + Next(28);
      T.SetSize(W, 3 + Next(20));
      break;
    }
    }
    if (Op % 50 == 0)
      Got.push_back(Hash());
  }
  // After operations 50, 100, ..., 400.
  const std::vector<std::uint64_t> Expected = {
      12643744786402230524u, 7362944182382055900u,  918851378497993397u,  15514973310615252234u,
      10583860084374194333u, 16060047024390713372u, 1585764714006238525u, 273987855147799059u};
  EXPECT_EQ(Got, Expected);
}

TEST(Canvas, AnImageDrawnOrCopiedOntoItselfMovesWhole) {
  struct {
    const char* Name;
    TPixelRows Start;
    bool Keyed; // keyed on black, which the pictures do not hold
    std::function<void(TBitmap&)> Move;
    TPixelRows Want;
  } Rows[] = {
      {"drawn one row down",
       {{R}, {G}, {B}},
       false,
       [](TBitmap& I) { I.Canvas.Draw(0, 1, &I); },
       {{R}, {R}, {G}}},
      {"drawn one row up",
       {{R}, {G}, {B}},
       false,
       [](TBitmap& I) { I.Canvas.Draw(0, -1, &I); },
       {{G}, {B}, {B}}},
      {"drawn keyed one row down",
       {{R}, {G}, {B}},
       true,
       [](TBitmap& I) { I.Canvas.Draw(0, 1, &I); },
       {{R}, {R}, {G}}},
      {"drawn keyed one column right",
       {{R, G, B}},
       true,
       [](TBitmap& I) { I.Canvas.Draw(1, 0, &I); },
       {{R, R, G}}},
      {"drawn keyed one column left",
       {{R, G, B}},
       true,
       [](TBitmap& I) { I.Canvas.Draw(-1, 0, &I); },
       {{G, B, B}}},
      {"copied one row down",
       {{R}, {G}, {B}},
       false,
       [](TBitmap& I) { I.Canvas.CopyRect(Rect(0, 1, 1, 3), I.Canvas, Rect(0, 0, 1, 2)); },
       {{R}, {R}, {G}}},
      {"copied one row up",
       {{R}, {G}, {B}},
       false,
       [](TBitmap& I) { I.Canvas.CopyRect(Rect(0, 0, 1, 2), I.Canvas, Rect(0, 1, 1, 3)); },
       {{G}, {B}, {B}}},
      {"stretched to twice its height",
       {{R}, {G}, {B}, {W}},
       false,
       [](TBitmap& I) { I.Canvas.CopyRect(Rect(0, 0, 1, 4), I.Canvas, Rect(0, 0, 1, 2)); },
       {{R}, {R}, {G}, {G}}},
  };
  for (const auto& Row : Rows) {
    auto Image = MakeBitmap(Row.Start);
    Image->Transparent = Row.Keyed;
    Image->TransparentColor = K;
    Row.Move(*Image);
    EXPECT_EQ(RowsOf(*Image), Row.Want) << Row.Name;
  }
}

namespace {

// The rectangles Image changed in since Stamp, as {Left, Top, Right, Bottom};
// {{-1}} when they are no longer known.
std::vector<std::array<int, 4>> ChangedSince(const TBitmap& Image, TDamageStamp Stamp) {
  TDamage D;
  Image.DamageSince(Stamp, D);
  if (D.All)
    return {{-1, 0, 0, 0}};
  std::vector<std::array<int, 4>> Out;
  for (int I = 0; I < D.Count; ++I) {
    const TRect& R = D.Rects[std::size_t(I)];
    Out.push_back({R.Left, R.Top, R.Right, R.Bottom});
  }
  return Out;
}

} // namespace

TEST(Damage, EachWayOfDrawingNotesWhatItChanged) {
  const auto Spot = MakeBitmap({{R, G}, {B, K}});
  struct TCase {
    const char* What;
    std::function<void(TBitmap&)> Draw;
    std::vector<std::array<int, 4>> Changed;
  };
  const std::vector<TCase> Cases = {
      {"nothing", [](TBitmap&) {}, {}},
      {"a fill, clipped", [](TBitmap& I) { I.Canvas.FillRect(Rect(-2, 1, 3, 9)); }, {{0, 1, 3, 4}}},
      {"a pixel", [](TBitmap& I) { I.Canvas.SetPixel(5, 2, R); }, {{5, 2, 6, 3}}},
      {"a pixel outside", [](TBitmap& I) { I.Canvas.SetPixel(40, 2, R); }, {}},
      {"a line, one rectangle",
       [](TBitmap& I) {
         I.Canvas.MoveTo(0, 3);
         I.Canvas.LineTo(40, 3);
       },
       {{0, 3, 40, 4}}},
      {"a draw, clipped", [&](TBitmap& I) { I.Canvas.Draw(39, -1, Spot); }, {{39, 0, 40, 1}}},
      {"a keyed draw, its whole square",
       [&](TBitmap& I) {
         Spot->Transparent = true;
         Spot->TransparentColor = R;
         I.Canvas.Draw(1, 1, Spot);
         Spot->Transparent = false;
       },
       {{1, 1, 3, 3}}},
      {"a copy of a rectangle",
       [&](TBitmap& I) { I.Canvas.CopyRect(Rect(4, 0, 6, 2), Spot->Canvas, Rect(0, 0, 2, 2)); },
       {{4, 0, 6, 2}}},
      {"two apart",
       [](TBitmap& I) {
         I.Canvas.SetPixel(0, 0, R);
         I.Canvas.SetPixel(39, 3, R);
       },
       {{0, 0, 1, 1}, {39, 3, 40, 4}}},
      {"a whole fill, once it is seen",
       [](TBitmap& I) {
         I.Canvas.FillRect(I.Canvas.ClipRect());
         (void)I.Canvas.Pixel(0, 0);
       },
       {{0, 0, 40, 4}}},
      {"a writable row", [](TBitmap& I) { I.ScanLine(1)[0] = R; }, {{0, 0, 40, 4}}},
      {"a resize", [](TBitmap& I) { I.SetSize(3, 3); }, {{0, 0, 3, 3}}},
  };
  for (const TCase& C : Cases) {
    TBitmap Image;
    Image.SetSize(40, 4);
    const TDamageStamp Before = DamageNow();
    C.Draw(Image);
    EXPECT_EQ(ChangedSince(Image, Before), C.Changed) << C.What;
    EXPECT_EQ(ChangedSince(Image, DamageNow()), (std::vector<std::array<int, 4>>{})) << C.What;
  }
}

TEST(Damage, ChangesPastTheLogAreForgottenAsEverything) {
  TBitmap Image;
  Image.SetSize(200, 1);
  const TDamageStamp Old = DamageNow();
  for (int X = 0; X <= 2 * DamageLogSize; X += 2) {
    Image.Canvas.SetPixel(X, 0, R);
    (void)DamageNow(); // so that no two changes join
  }
  EXPECT_EQ(ChangedSince(Image, Old), (std::vector<std::array<int, 4>>{{-1, 0, 0, 0}}));
  const TDamageStamp Recent = DamageNow();
  Image.Canvas.SetPixel(199, 0, G);
  EXPECT_EQ(ChangedSince(Image, Recent), (std::vector<std::array<int, 4>>{{199, 0, 200, 1}}));
}

TEST(Damage, RepeatedWholeCopyCopiesOnlyWhatChangedAndEqualsAFullCopy) {
  TBitmap Source, Target, Full;
  std::vector<std::uint32_t> Stripes(40 * 3);
  for (std::size_t I = 0; I < Stripes.size(); ++I)
    Stripes[I] = I % 3 ? R : G;
  Source.Assign(40, 3, Stripes);
  for (TBitmap* T : {&Target, &Full}) {
    T->SetSize(40, 5);
    T->Canvas.Brush.Color = N;
    T->Canvas.FillRect(T->Canvas.ClipRect());
  }
  Target.Canvas.Draw(0, 1, &Source);
  // Since the copy: a pixel of the source and a square of the target
  // changed, and a row of the target outside the copy.
  Source.Canvas.SetPixel(39, 2, W);
  Target.Canvas.FillRect(Rect(0, 1, 2, 3));
  (void)DamageNow(); // apart, so that the two are not joined
  Target.Canvas.FillRect(Rect(0, 0, 40, 1));
  Full.Canvas.FillRect(Rect(0, 0, 40, 1));
  const TDamageStamp Before = DamageNow();
  Target.Canvas.Draw(0, 1, &Source);
  EXPECT_EQ(ChangedSince(Target, Before),
            (std::vector<std::array<int, 4>>{{39, 3, 40, 4}, {0, 1, 2, 3}}));
  // Full never copied Source before: its copy is a whole one.
  Full.Canvas.Draw(0, 1, &Source);
  EXPECT_EQ(RowsOf(Target), RowsOf(Full));
  EXPECT_EQ(RowsOf(Target).front(), std::vector<TColor>(40, N));
}

TEST(Damage, AWindowIsGivenWhatChangedSinceItLastTookTheImage) {
  // Take's rectangles as {Left, Top, Right, Bottom}, after {-1} when it gave
  // the whole image; none when it said there is nothing to copy.
  auto Took = [](TShownDamage& Shown, const TBitmap& Image) {
    TDamage D;
    const bool Any = Shown.Take(Image, D);
    std::vector<std::array<int, 4>> Out;
    if (D.All)
      Out.push_back({-1, 0, 0, 0});
    for (int I = 0; I < D.Count; ++I) {
      const TRect& R = D.Rects[std::size_t(I)];
      Out.push_back({R.Left, R.Top, R.Right, R.Bottom});
    }
    EXPECT_EQ(Any, !Out.empty());
    return Out;
  };
  using TRects = std::vector<std::array<int, 4>>;
  // One image and one window, step after step.
  struct TStep {
    const char* What;
    std::function<void(TBitmap&, TShownDamage&)> Do;
    TRects Want;
  };
  const std::vector<TStep> Steps = {
      {"the first time", [](TBitmap&, TShownDamage&) {}, {{-1, 0, 0, 0}, {0, 0, 8, 4}}},
      {"nothing changed", [](TBitmap&, TShownDamage&) {}, {}},
      {"a pixel", [](TBitmap& I, TShownDamage&) { I.Canvas.SetPixel(2, 1, R); }, {{2, 1, 3, 2}}},
      {"a pixel, then the window lost its pixels",
       [](TBitmap& I, TShownDamage& S) {
         I.Canvas.SetPixel(2, 1, G);
         S.Invalidate();
       },
       {{-1, 0, 0, 0}, {0, 0, 8, 4}}},
      {"a resize",
       [](TBitmap& I, TShownDamage&) { I.SetSize(6, 4); },
       {{-1, 0, 0, 0}, {0, 0, 6, 4}}},
      {"changes past the log",
       [](TBitmap& I, TShownDamage&) {
         for (int N = 0; N <= DamageLogSize; ++N) {
           I.Canvas.SetPixel(N % 6, N / 6 % 4, N % 2 ? R : G);
           (void)DamageNow(); // so that no two changes join
         }
       },
       {{-1, 0, 0, 0}, {0, 0, 6, 4}}},
      {"an empty image", [](TBitmap& I, TShownDamage&) { I.SetSize(0, 0); }, {}},
      {"the image back at the size shown, all of it changed",
       [](TBitmap& I, TShownDamage&) { I.SetSize(6, 4); },
       {{0, 0, 6, 4}}},
      {"a fill, clipped to the image",
       [](TBitmap& I, TShownDamage&) { I.Canvas.FillRect(Rect(4, -3, 20, 2)); },
       {{4, 0, 6, 2}}},
  };
  TBitmap Image;
  Image.SetSize(8, 4);
  TShownDamage Shown;
  for (const TStep& S : Steps) {
    S.Do(Image, Shown);
    EXPECT_EQ(Took(Shown, Image), S.Want) << S.What;
  }
}

namespace {

struct TRoom {
  std::vector<std::uint32_t> Pixels;
};

// Memory from outside whose reader is busy until Settle, which keeps the
// pixels as they were then: a write before it shows there.
class TWatchedMemory final : private TRoom, public TPixelMemory {
public:
  explicit TWatchedMemory(std::size_t N)
      : TRoom{std::vector<std::uint32_t>(N, 0x123456)}, TPixelMemory(TRoom::Pixels.data(), N) {}
  void Settle() override {
    ++Settles;
    AtSettle = TRoom::Pixels;
    Busy = false;
  }
  int Settles = 0;
  std::vector<std::uint32_t> AtSettle;
};

bool InMemory(const TBitmap& Image, const TPixelMemory& M) {
  return !Image.Empty() && Image.ScanLine(0) == M.Data;
}

} // namespace

TEST(Bitmap, PixelsInMemoryFromOutsideWaitForItsReaderBeforeEveryWrite) {
  const auto Spot = MakeBitmap({{R, G}});
  const auto Wide = MakeBitmap({{G, B, G, B}});
  struct {
    const char* Name;
    std::function<void(TBitmap&)> Write;
    bool Settles;
  } Rows[] = {
      {"read", [](TBitmap& I) { (void)RowsOf(I); }, false},
      {"a fill of part", [](TBitmap& I) { I.Canvas.FillRect(Rect(0, 0, 1, 1)); }, true},
      {"a whole fill, seen",
       [](TBitmap& I) {
         I.Canvas.FillRect(I.Canvas.ClipRect());
         (void)I.Canvas.Pixel(0, 0);
       },
       true},
      {"a pixel", [](TBitmap& I) { I.Canvas.SetPixel(3, 1, R); }, true},
      {"a line",
       [](TBitmap& I) {
         I.Canvas.MoveTo(0, 0);
         I.Canvas.LineTo(4, 0);
       },
       true},
      {"a draw", [&](TBitmap& I) { I.Canvas.Draw(1, 1, Spot); }, true},
      {"a keyed draw",
       [&](TBitmap& I) {
         Spot->Transparent = true;
         Spot->TransparentColor = G;
         I.Canvas.Draw(1, 1, Spot);
         Spot->Transparent = false;
       },
       true},
      {"a draw of whole rows", [&](TBitmap& I) { I.Canvas.Draw(0, 1, Wide); }, true},
      {"a draw of whole rows over a waiting fill",
       [&](TBitmap& I) {
         I.Canvas.FillRect(I.Canvas.ClipRect());
         I.Canvas.Draw(0, 1, Wide);
       },
       true},
      {"a draw onto itself", [](TBitmap& I) { I.Canvas.Draw(0, 1, &I); }, true},
      {"a copy of a rectangle",
       [&](TBitmap& I) { I.Canvas.CopyRect(Rect(2, 0, 4, 1), Spot->Canvas, Rect(0, 0, 2, 1)); },
       true},
      {"a writable row", [](TBitmap& I) { I.ScanLine(1)[0] = R; }, true},
      {"a resize that fits", [](TBitmap& I) { I.SetSize(3, 2); }, true},
  };
  for (const auto& Row : Rows) {
    auto Image = MakeBitmap({{R, G, B, K}, {W, N, R, G}});
    const TPixelRows Before = RowsOf(*Image);
    auto M = std::make_shared<TWatchedMemory>(8);
    Image->UseMemory(M);
    EXPECT_TRUE(InMemory(*Image, *M)) << Row.Name;
    EXPECT_EQ(RowsOf(*Image), Before) << Row.Name;
    const std::vector<std::uint32_t> Shown(M->Data, M->Data + 8);
    M->Busy = true;
    Row.Write(*Image);
    EXPECT_EQ(M->Settles, Row.Settles ? 1 : 0) << Row.Name;
    if (Row.Settles) {
      EXPECT_EQ(M->AtSettle, Shown) << Row.Name << ": written before its reader was done";
    }
    EXPECT_TRUE(InMemory(*Image, *M)) << Row.Name;
  }
}

TEST(Bitmap, PixelsStayInMemoryFromOutsideWhileTheyFitInIt) {
  struct {
    const char* Name;
    TPixelRows Start; // empty: an empty image
    std::function<void(TBitmap&)> Then;
    TPixelRows Want;
    bool Stays;
  } Rows[] = {
      {"an empty image, sized", {}, [](TBitmap& I) { I.SetSize(3, 2); }, Filled(3, 2, W), true},
      {"sized to all the memory",
       {{R}},
       [](TBitmap& I) { I.SetSize(4, 2); },
       {{R, W, W, W}, Filled(4, 1, W)[0]},
       true},
      {"sized past it",
       {{R}},
       [](TBitmap& I) { I.SetSize(3, 3); },
       {{R, W, W}, Filled(3, 1, W)[0], Filled(3, 1, W)[0]},
       false},
      {"emptied, then sized again",
       {{R, G}},
       [](TBitmap& I) {
         I.SetSize(0, 0);
         I.SetSize(2, 1);
       },
       Filled(2, 1, W),
       true},
      {"assigned pixels", {{R}}, [](TBitmap& I) { I.Assign(1, 1, {G}); }, {{G}}, false},
      {"with a fill waiting",
       {{R, G}},
       [](TBitmap& I) {
         I.Canvas.Brush.Color = N;
         I.Canvas.FillRect(I.Canvas.ClipRect());
         auto Again = std::make_shared<TWatchedMemory>(8);
         I.UseMemory(Again); // the fill moves on with the pixels
       },
       Filled(2, 1, N),
       false},
  };
  for (const auto& Row : Rows) {
    auto Image = Row.Start.empty() ? std::make_unique<TBitmap>() : MakeBitmap(Row.Start);
    auto M = std::make_shared<TWatchedMemory>(8);
    Image->UseMemory(M);
    Row.Then(*Image);
    EXPECT_EQ(RowsOf(*Image), Row.Want) << Row.Name;
    EXPECT_EQ(InMemory(*Image, *M), Row.Stays) << Row.Name;
  }
  // Memory too small is left unused.
  auto Image = MakeBitmap({{R, G, B}});
  auto Small = std::make_shared<TWatchedMemory>(2);
  Image->UseMemory(Small);
  EXPECT_FALSE(InMemory(*Image, *Small));
  EXPECT_EQ(RowsOf(*Image), (TPixelRows{{R, G, B}}));
}
