// SPDX-License-Identifier: Zlib
// The engine's picture routines: screen buffer, tiles and sprite strips.
#include "engine/engn.h"
#include "platform/errors.h"
#include "tests/test_files.h"

#include <gtest/gtest.h>

namespace {

constexpr TColor W = clWhite, K = clBlack, R = RGBColor(255, 0, 0), G = RGBColor(0, 255, 0),
                 B = RGBColor(0, 0, 255), N = clNavy;

// A small screen buffer for one test, released at its end.
struct TScopedBuffer {
  TScopedBuffer(int Wd, int Ht, TColor C) { InitBuffer(Wd, Ht, C); }
  ~TScopedBuffer() { FreeBuffer(); }
};

// A program folder and a separate working directory, both scratch.
struct TFolders {
  TTempDir Program, Work;
  TChangeDir In{Work.Path};
  TProgramFolder Uses{Program.Path};

  // Writes Pic as a BMP file Name into both folders, where a load finds it.
  void WriteBoth(const std::string& Name, const TPixelRows& Pic) const {
    Program.Write(Name, Bmp24(Pic));
    Work.Write(Name, Bmp24(Pic));
  }
};

} // namespace

// ---- Screen buffer ----------------------------------------------------------

TEST(Buffer, IsWhiteUntilTheFirstClearThenItsColour) {
  TScopedBuffer Buf(4, 2, N);
  EXPECT_EQ(GetBufferWidth(), 4);
  EXPECT_EQ(GetBufferHeight(), 2);
  EXPECT_EQ(RowsOf(*Buffer), Filled(4, 2, W));
  ClearBuffer();
  EXPECT_EQ(RowsOf(*Buffer), Filled(4, 2, N));
}

TEST(Buffer, ShowBufferCopiesTheWholeBufferOpaque) {
  TScopedBuffer Buf(800, 400, K);
  ClearBuffer();
  TBitmap Window;
  Window.SetSize(800, 600);
  Window.Canvas.Brush.Color = N;
  Window.Canvas.FillRect(Window.Canvas.ClipRect());
  ShowBuffer(0, 100, Window.Canvas);
  for (int Y : {0, 99, 100, 499, 500, 599})
    for (int X : {0, 799})
      EXPECT_EQ(Window.Canvas.Pixel(X, Y), Y >= 100 && Y < 500 ? K : N) << X << "," << Y;
}

TEST(Buffer, DrawToBufferLandsOnlyInside) {
  struct {
    const char* Name;
    int X, Y;
    bool Absent;
    TPixelRows Want;
  } Rows[] = {
      {"inside", 1, 0, false, {{K, R, G, K}, {K, B, K, K}}},
      {"negative X and Y", -1, -1, false, {{K, K, K, K}, {K, K, K, K}}},
      {"past right and bottom", 3, 1, false, {{K, K, K, K}, {K, K, K, R}}},
      {"wholly outside", 0, 2, false, Filled(4, 2, K)},
      {"absent image", 0, 0, true, Filled(4, 2, K)},
  };
  auto Pic = MakeBitmap({{R, G}, {B, K}});
  for (const auto& Row : Rows) {
    TScopedBuffer Buf(4, 2, K);
    ClearBuffer();
    DrawToBuffer(Row.X, Row.Y, Row.Absent ? nullptr : Pic.get());
    EXPECT_EQ(RowsOf(*Buffer), Row.Want) << Row.Name;
  }
}

TEST(Buffer, FreeBufferKeepsTheRecordedValues) {
  InitBuffer(8, 4, N);
  FreeBuffer();
  EXPECT_FALSE(Buffer);
  EXPECT_EQ(GetBufferWidth(), 8);
  EXPECT_EQ(GetBufferHeight(), 4);
  EXPECT_EQ(BufferColor, N);
}

// ---- Tiles --------------------------------------------------------------------

TEST(Tile, LoadsFromTheWorkingDirectoryWhenFoundInTheProgramFolder) {
  TFolders F;
  F.WriteBoth("Data/T.bmp", {{R, G, R}, {R, G, G}});
  TTile T;
  T.Kind = 7;
  LoadTileImage(T, "Data\\T.bmp", true);
  ASSERT_TRUE(T.Pic);
  EXPECT_EQ(T.Pic->TransparentColor, G) << "the colour of pixel (1, 1)";
  EXPECT_TRUE(T.Pic->Transparent);
  EXPECT_EQ(T.Kind, 7);
}

// The game's names are written the Windows way; the folder the program lives
// in is the system's own and may hold a '\\' that is no separator.
TEST(Tile, AndSpriteFindTheirFilesInAProgramFolderWithABackslashInItsName) {
  TTempDir Program, Work;
  TChangeDir In(Work.Path);
  TProgramFolder Uses(Program.Path / "my\\games");
  for (const TTempDir* D : {&Program, &Work}) {
    std::string Folder = D == &Program ? "my\\games/" : "";
    std::filesystem::create_directories(D->Path / (Folder + "Data"));
    std::ofstream(D->Path / (Folder + "Data/T.bmp"), std::ios::binary) << Bmp24({{R, G}, {R, G}});
  }
  TTile T;
  LoadTileImage(T, "Data\\T.bmp", true);
  EXPECT_TRUE(T.Pic);
  TSprite S;
  LoadSprite(S, "Data\\T.bmp", 0, 2, 2);
  EXPECT_TRUE(S.Sheet);
}

TEST(Tile, MissingFromTheProgramFolderIsSkipped) {
  TFolders F;
  F.Work.Write("Data/T.bmp", Bmp24({{R, G}, {R, G}}));
  std::filesystem::create_directories(F.Program.Path / "Data/Dir.bmp");
  for (const char* Name : {"Data\\T.bmp", "Data\\Dir.bmp"}) {
    TTile T;
    LoadTileImage(T, Name, true);
    EXPECT_FALSE(T.Pic) << Name << ": only a file in the program's folder counts";
  }
}

TEST(Tile, PresentOnlyInTheProgramFolderFailsToOpenAndKeepsAnEmptyPicture) {
  TFolders F;
  F.Program.Write("Data/T.bmp", Bmp24({{R, G}, {R, G}}));
  TTile T;
  EXPECT_THROW(LoadTileImage(T, "Data\\T.bmp", true), EFOpenError);
  ASSERT_TRUE(T.Pic);
  EXPECT_TRUE(T.Pic->Empty());
  EXPECT_FALSE(T.Pic->Transparent);
}

TEST(Tile, TransparencyFollowsTheFlagAndKeysTheExactColourEverywhere) {
  TFolders F;
  // Pixel (1, 1) is green; green also stands in a corner, away from the figure.
  TPixelRows Pic = {{G, R, R}, {R, G, R}, {R, R, RGBColor(0, 254, 0)}};
  F.WriteBoth("T.bmp", Pic);
  Pic[0][0] = Pic[1][1] = N;
  struct {
    bool Flag;
    TPixelRows Want;
  } Rows[] = {{true, Pic}, {false, {{G, R, R}, {R, G, R}, {R, R, RGBColor(0, 254, 0)}}}};
  for (const auto& Row : Rows) {
    TTile T;
    LoadTileImage(T, "T.bmp", Row.Flag);
    EXPECT_EQ(T.Pic->TransparentColor, G) << "recorded whatever the flag says";
    TBitmap Dst;
    Dst.SetSize(3, 3);
    Dst.Canvas.Brush.Color = N;
    Dst.Canvas.FillRect(Dst.Canvas.ClipRect());
    Dst.Canvas.Draw(0, 0, T.Pic);
    EXPECT_EQ(RowsOf(Dst), Row.Want) << "flag " << Row.Flag;
  }
}

TEST(Tile, PictureWithNoPixelAtOneOneDrawsOpaque) {
  TFolders F;
  F.WriteBoth("T.bmp", {{R, G}});
  TTile T;
  LoadTileImage(T, "T.bmp", true);
  EXPECT_EQ(T.Pic->TransparentColor, clNone);
  TBitmap Dst;
  Dst.SetSize(2, 1);
  Dst.Canvas.Draw(0, 0, T.Pic);
  EXPECT_EQ(RowsOf(Dst), (TPixelRows{{R, G}}));
}

TEST(Tile, FreeTileReleasesThePictureAndKeepsTheKind) {
  TTile Never;
  FreeTile(Never);
  EXPECT_FALSE(Never.Pic);
  TTile T{MakeBitmap({{R}}), 3};
  FreeTile(T);
  EXPECT_FALSE(T.Pic);
  EXPECT_EQ(T.Kind, 3);
}

// ---- Sprite strips ---------------------------------------------------------------

namespace {

// A strip of Frames frames of 2 x 2; frame n is all Colours[n] but for the
// key colour K at strip pixel (3, 1), which lies in frame 1 (a one-frame
// strip has no such pixel, so no key either).
TPixelRows Strip(const std::vector<TColor>& Colours) {
  TPixelRows P(2, std::vector<TColor>());
  for (TColor C : Colours)
    for (auto& Row : P)
      Row.insert(Row.end(), {C, C});
  if (P[1].size() > 3)
    P[1][3] = K;
  return P;
}

} // namespace

TEST(Sprite, LoadSetsTheKeyedScratchFrame) {
  TFolders F;
  F.WriteBoth("S.bmp", Strip({R, G, B}));
  TSprite S;
  S.CurFrame = 5;
  LoadSprite(S, "S.bmp", 2, 2, 2);
  ASSERT_TRUE(S.Sheet && S.Frame);
  EXPECT_EQ(S.Frame->TransparentColor, K);
  EXPECT_TRUE(S.Frame->Transparent);
  EXPECT_FALSE(S.Sheet->Transparent);
  EXPECT_EQ(RowsOf(*S.Frame), Filled(2, 2, W));
  EXPECT_EQ(std::tie(S.FrameW, S.FrameH, S.LastFrame), std::make_tuple(2, 2, 2));
  EXPECT_EQ(S.CurFrame, 5) << "the load leaves the counter alone";
}

TEST(Sprite, CycleShowsFrameZeroOnlyOnTheFirstDraw) {
  TFolders F;
  std::vector<TColor> Colours;
  for (int I = 0; I < 10; ++I)
    Colours.push_back(RGBColor(10 * I + 5, 0, 0));
  F.WriteBoth("S.bmp", Strip(Colours));
  TSprite S;
  LoadSprite(S, "S.bmp", 9, 2, 2);
  TScopedBuffer Buf(2, 2, N);
  std::vector<int> Shown;
  for (int I = 0; I < 20; ++I) {
    DrawSprite(S, 0, 0);
    Shown.push_back((GetRValue(Buffer->Canvas.Pixel(0, 0)) - 5) / 10);
    ++S.CurFrame; // the caller's advance
  }
  EXPECT_EQ(Shown, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1}));
}

TEST(Sprite, TransparencyIsJudgedOnTheFrameBeingDrawn) {
  TFolders F;
  // Frame 1 holds the key colour at its pixel (1, 1); frame 0 is red.
  F.WriteBoth("S.bmp", Strip({R, G}));
  TSprite S;
  LoadSprite(S, "S.bmp", 1, 2, 2);
  TScopedBuffer Buf(2, 2, N);
  for (int Frame : {1, 0}) {
    ClearBuffer();
    S.CurFrame = Frame;
    DrawSprite(S, 0, 0);
    TPixelRows Want = Filled(2, 2, Frame ? G : R);
    if (Frame)
      Want[1][1] = N;
    EXPECT_EQ(RowsOf(*Buffer), Want) << "frame " << Frame;
  }
}

TEST(Sprite, DrawnPartlyOutsideTheBufferLandsOnlyInside) {
  TFolders F;
  F.WriteBoth("S.bmp", Strip({R}));
  TSprite S;
  LoadSprite(S, "S.bmp", 0, 2, 2);
  TScopedBuffer Buf(2, 2, N);
  ClearBuffer();
  DrawSprite(S, 1, -1);
  EXPECT_EQ(RowsOf(*Buffer), (TPixelRows{{N, R}, {N, N}}));
}

TEST(Sprite, FramePastTheStripsEdgeShowsWhite) {
  TFolders F;
  F.WriteBoth("S.bmp", TPixelRows{{R, R, G}, {R, R, G}});
  TSprite S;
  LoadSprite(S, "S.bmp", 1, 2, 2);
  TScopedBuffer Buf(2, 2, N);
  S.CurFrame = 1;
  DrawSprite(S, 0, 0);
  EXPECT_EQ(RowsOf(*Buffer), (TPixelRows{{G, W}, {G, W}}));
  EXPECT_EQ(S.CurFrame, 0);
}

TEST(Sprite, WorkingDirectoryDecidesTheLoad) {
  TFolders F;
  F.Program.Write("Only.bmp", Bmp24(Strip({R})));
  F.Work.Write("Here.bmp", Bmp24(Strip({R})));
  TSprite Only;
  EXPECT_THROW(LoadSprite(Only, "Only.bmp", 0, 2, 2), EFOpenError);
  EXPECT_TRUE(Only.Sheet && Only.Sheet->Empty());
  EXPECT_FALSE(Only.Frame);
  TSprite Here;
  LoadSprite(Here, "Here.bmp", 0, 2, 2);
  EXPECT_FALSE(Here.Sheet);
}

TEST(Sprite, WithoutAFrameDrawsNothingAndKeepsTheCounter) {
  TScopedBuffer Buf(2, 2, N);
  ClearBuffer();
  TSprite S;
  S.CurFrame = 4;
  DrawSprite(S, 0, 0);
  EXPECT_EQ(S.CurFrame, 4);
  EXPECT_EQ(RowsOf(*Buffer), Filled(2, 2, N));
}
