// SPDX-License-Identifier: Zlib
// The level's background, the hero's drawing and animation, and one whole
// frame, checked pixel for pixel against pictures painted by hand.
#include "tests/game_fixture.h"

#include <ostream>

namespace {

using fixture::BuildMap;
using fixture::Paint;
using fixture::Solid;

constexpr TColor Magenta = RGBColor(255, 0, 255);
constexpr TColor Cyan = RGBColor(0, 255, 255);
constexpr TColor Green = RGBColor(0, 128, 0);
constexpr TColor Brown = RGBColor(128, 64, 0);
constexpr TColor Grey = RGBColor(128, 128, 128);
constexpr TColor Red = RGBColor(255, 0, 0);

// ---- Hand-made tiles, 50 x 50 ----------------------------------------------

// Slot 0, keyed: a green trunk on magenta.
std::vector<std::uint32_t> TreePicture() {
  std::vector<std::uint32_t> P = Solid(50, 50, Magenta);
  Paint(P, 50, 20, 10, 30, 50, Green);
  return P;
}
// Slot 1, opaque: brown with a magenta corner that still shows.
std::vector<std::uint32_t> PlatPicture() {
  std::vector<std::uint32_t> P = Solid(50, 50, Brown);
  Paint(P, 50, 0, 0, 5, 5, Magenta);
  return P;
}
// Slot 2, keyed: a grey cloud on cyan.
std::vector<std::uint32_t> CloudPicture() {
  std::vector<std::uint32_t> P = Solid(50, 50, Cyan);
  Paint(P, 50, 10, 15, 40, 35, Grey);
  return P;
}
// Slot 3, keyed on black: a red flag, so the key must show white, not black.
std::vector<std::uint32_t> FinishPicture() {
  std::vector<std::uint32_t> P = Solid(50, 50, clBlack);
  Paint(P, 50, 5, 0, 15, 50, Red);
  return P;
}

void InstallTiles() {
  fixture::InstallTile(0, 50, 50, TreePicture(), true);
  fixture::InstallTile(1, 50, 50, PlatPicture(), false);
  fixture::InstallTile(2, 50, 50, CloudPicture(), true);
  fixture::InstallTile(3, 50, 50, FinishPicture(), true);
}

// ---- Hand-made hero strips -----------------------------------------------------

// The body colour of frame N of slot S: the frame shown can be read back.
constexpr TColor Body(int S, int N) {
  return RGBColor(std::uint8_t(10 * S), std::uint8_t(20 + N), 200);
}

// The last frame index of each hero slot's strip, as the game loads them.
constexpr int StripLast[5] = {0, 9, 8, 9, 8};

// Frames of 25 x 25: magenta with a 15 x 15 body from (5, 5).
std::vector<std::uint32_t> StripPicture(int Slot, int LastFrame) {
  const int W = 25 * (LastFrame + 1);
  std::vector<std::uint32_t> P = Solid(W, 25, Magenta);
  for (int N = 0; N <= LastFrame; ++N)
    Paint(P, W, 25 * N + 5, 5, 25 * N + 20, 20, Body(Slot, N));
  return P;
}

void InstallStrips() {
  for (int S = 1; S <= 4; ++S)
    fixture::InstallStrip(S, StripLast[S], StripPicture(S, StripLast[S]));
}

class Game : public ::testing::Test {
protected:
  void SetUp() override { fixture::StartGame(); }
  void TearDown() override { ResetGame(); }
};

// Pixels of B in [X0, X0 + W) x [Y0, Y0 + H) that differ from Want(x, y)
// (coordinates within the region); the first few are reported.
template <class F>
int Mismatches(const TBitmap& B, int X0, int Y0, int W, int H, F Want, const char* What) {
  int Wrong = 0;
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      const TColor Got = B.Canvas.Pixel(X0 + X, Y0 + Y), Exp = Want(X, Y);
      if (Got != Exp && Wrong++ < 3)
        ADD_FAILURE() << What << ": pixel (" << X0 + X << ", " << Y0 + Y << ") is " << std::hex
                      << Got << ", want " << Exp << std::dec;
    }
  return Wrong;
}

// ---- Background ------------------------------------------------------------------

struct TCellCase {
  const char* Name;
  int Value;                       // the picture-layer value of the cell
  std::vector<std::uint32_t> Cell; // what its 50 x 50 square of BG must show
};

std::vector<std::uint32_t> KeyedOverWhite(std::vector<std::uint32_t> P, TColor Key) {
  for (std::uint32_t& C : P)
    if (C == Key)
      C = clWhite;
  return P;
}

TEST_F(Game, EachPictureValueShowsItsSlotOverWhite) {
  const TCellCase Cases[] = {
      {"-1 is empty", -1, Solid(50, 50, clWhite)},
      {"slot 0 keyed over white", 0, KeyedOverWhite(TreePicture(), Magenta)},
      {"slot 1 opaque, its key colour included", 1, PlatPicture()},
      {"slot 2 keyed over white", 2, KeyedOverWhite(CloudPicture(), Cyan)},
      {"slot 3 keyed on black shows white", 3, KeyedOverWhite(FinishPicture(), clBlack)},
      {"slot 4 never holds a picture", 4, Solid(50, 50, clWhite)},
      {"5 names no slot", 5, Solid(50, 50, clWhite)},
      {"-2 names no slot", -2, Solid(50, 50, clWhite)},
      {"32767 names no slot", 32767, Solid(50, 50, clWhite)},
      {"-32768 names no slot", -32768, Solid(50, 50, clWhite)},
  };
  InstallTiles();
  InitMap(Map, 16, 8);
  // Every other cell of rows 0 and 2, so that no two cases touch.
  for (std::size_t I = 0; I < std::size(Cases); ++I)
    Map.Pics[2 * I % 16][2 * I / 16 * 2] = std::int16_t(Cases[I].Value);
  MainForm->CreateBG();
  for (std::size_t I = 0; I < std::size(Cases); ++I) {
    const int X0 = int(2 * I % 16) * 50, Y0 = int(2 * I / 16 * 2) * 50;
    const std::vector<std::uint32_t>& Want = Cases[I].Cell;
    EXPECT_EQ(Mismatches(
                  *BG, X0, Y0, 50, 50, [&](int X, int Y) { return Want[std::size_t(Y) * 50 + X]; },
                  Cases[I].Name),
              0)
        << Cases[I].Name;
  }
}

TEST_F(Game, MissingTilePictureShowsWhite) {
  InstallTiles();
  TileSet[2].Pic.reset();
  InitMap(Map, 16, 8);
  Map.Pics[0][0] = 2;
  MainForm->CreateBG();
  EXPECT_EQ(Mismatches(
                *BG, 0, 0, 50, 50, [](int, int) { return clWhite; }, "missing slot 2"),
            0);
}

TEST_F(Game, CellsAreDrawnColumnByColumn) {
  // A 60 x 60 opaque picture reaches into the cells to its right and below;
  // where the pictures of cells (0, 1) and (1, 0) overlap, the one drawn
  // later wins: cell (1, 0), since the columns are the outer loop.
  std::vector<std::uint32_t> P = Solid(60, 60, Brown);
  Paint(P, 60, 0, 0, 60, 10, Red);
  fixture::InstallTile(1, 60, 60, std::move(P), false);
  InitMap(Map, 16, 8);
  Map.Pics[0][1] = 1;
  Map.Pics[1][0] = 1;
  MainForm->CreateBG();
  EXPECT_EQ(BG->Canvas.Pixel(55, 55), Brown); // (1, 0)'s row 55, not (0, 1)'s row 5
  EXPECT_EQ(BG->Canvas.Pixel(55, 5), Red);
  EXPECT_EQ(BG->Canvas.Pixel(5, 105), Brown);
  EXPECT_EQ(BG->Canvas.Pixel(65, 65), clWhite);
}

TEST_F(Game, ANewScreenLeavesNoTraceOfTheOldOne) {
  InstallTiles();
  InitMap(Map, 32, 8);
  for (int C = 0; C < 16; ++C)
    for (int R = 0; R < 8; ++R)
      Map.Pics[C][R] = 1;
  Map.Pics[20][3] = 0; // one tree on the second screen, view cell (4, 3)
  MainForm->CreateBG();
  Map.ViewCol = 16;
  MainForm->CreateBG();
  EXPECT_EQ(
      Mismatches(
          *BG, 0, 0, 800, 400,
          [](int X, int Y) { return X >= 220 && X < 230 && Y >= 160 && Y < 200 ? Green : clWhite; },
          "second screen"),
      0);
}

TEST_F(Game, ComposingTwiceGivesTheSameImage) {
  InstallTiles();
  BuildMap({"0123.0123.0123..", "................", "3210............", "................",
            "................", "..0.........2...", "......3.........", "################"});
  MainForm->CreateBG();
  std::vector<std::uint32_t> First(BG->ScanLine(0), BG->ScanLine(0) + 800 * 400);
  MainForm->CreateBG();
  EXPECT_TRUE(std::equal(First.begin(), First.end(), BG->ScanLine(0)));
}

struct TBeyondCase {
  const char* Name;
  int Cols, Rows, ViewCol;
  int PlatCols, PlatRows; // view cells from the top-left that lie in the map
};

TEST_F(Game, ViewCellsBeyondTheMapShowWhite) {
  const TBeyondCase Cases[] = {
      {"a 20-column map on its second screen", 20, 8, 16, 4, 8},
      {"a map of 4 rows", 16, 4, 0, 16, 4},
      {"a view wholly past the map", 16, 8, 32, 0, 0},
      {"a view left of the map", 16, 8, -16, 0, 0},
  };
  InstallTiles();
  for (const TBeyondCase& C : Cases) {
    InitMap(Map, C.Cols, C.Rows);
    for (auto& Column : Map.Pics)
      for (std::int16_t& V : Column)
        V = 1;
    Map.ViewCol = C.ViewCol;
    MainForm->CreateBG();
    const std::vector<std::uint32_t> Plat = PlatPicture();
    EXPECT_EQ(Mismatches(
                  *BG, 0, 0, 800, 400,
                  [&](int X, int Y) {
                    return X < 50 * C.PlatCols && Y < 50 * C.PlatRows
                               ? Plat[std::size_t(Y % 50) * 50 + X % 50]
                               : clWhite;
                  },
                  C.Name),
              0)
        << C.Name;
  }
}

TEST_F(Game, AnUnsizedMapComposesWhite) {
  InstallTiles();
  MainForm->CreateBG();
  EXPECT_EQ(Mismatches(
                *BG, 0, 0, 800, 400, [](int, int) { return clWhite; }, "empty map"),
            0);
}

TEST_F(Game, CreateBGWithoutBGDoesNothing) {
  BG.reset();
  InitMap(Map, 16, 8);
  MainForm->CreateBG();
  EXPECT_FALSE(BG);
}

TEST_F(Game, LoadTilesKeepsEachKindEvenWithoutItsPicture) {
  TGameFolder Folder; // no pictures in it
  for (TTile& T : TileSet)
    T.Kind = 9;
  LoadTiles();
  const int Kinds[5] = {0, 1, 0, 0, 9};
  for (int S = 0; S < 5; ++S) {
    EXPECT_EQ(TileSet[S].Kind, Kinds[S]) << "slot " << S;
    EXPECT_FALSE(TileSet[S].Pic) << "slot " << S;
  }
}

// ---- Hero ------------------------------------------------------------------------

// Draws the hero once into a black buffer and reads back the frame shown:
// -1 when nothing of the hero shows.
int DrawAndRead() {
  ClearBuffer();
  DrawHero();
  const TColor C = Buffer->Canvas.Pixel(HeroX + 10, HeroY + 10);
  if (C == clBlack)
    return -1;
  EXPECT_EQ(Buffer->Canvas.Pixel(HeroX + 1, HeroY + 1), clBlack) << "the strip's key shows";
  EXPECT_EQ(GetRValue(C), 10 * HeroDir) << "drawn from another slot";
  return GetGValue(C) - 20;
}

struct TAnimationCase {
  const char* Name;
  std::vector<int> Dirs;   // HeroDir for each frame
  std::vector<int> Frames; // the frame each shows
};

TEST_F(Game, AnimationRunsOncePastFrameZeroThenCycles) {
  const TAnimationCase Cases[] = {
      {"a walking strip", std::vector<int>(21, 3), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1,
                                                    2, 3, 4, 5, 6, 7, 8, 9, 1, 2}},
      {"a jump strip",
       std::vector<int>(19, 2),
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8, 1, 2}},
      {"each slot keeps its own counter", {3, 3, 3, 1, 1, 3, 1, 3}, {0, 1, 2, 0, 1, 3, 2, 4}},
  };
  for (const TAnimationCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    for (TSprite& S : HeroSprites)
      S = TSprite{};
    InstallStrips();
    HeroX = 100;
    HeroY = 200;
    std::vector<int> Shown, Recorded;
    for (int Dir : C.Dirs) {
      HeroDir = Dir;
      Shown.push_back(DrawAndRead());
      EXPECT_EQ(DrawnSlot, Dir);
      Recorded.push_back(DrawnFrame);
    }
    EXPECT_EQ(Shown, C.Frames) << C.Name;
    EXPECT_EQ(Recorded, C.Frames) << C.Name;
  }
}

struct TNoHeroCase {
  const char* Name;
  int Dir;
  bool Loaded;
};

TEST_F(Game, NoUsableStripDrawsNoHero) {
  const TNoHeroCase Cases[] = {
      {"slot 3 never loaded", 3, false},
      {"slot 1 never loaded", 1, false},
      {"HeroDir 0", 0, true},
      {"HeroDir 5", 5, true},
      {"HeroDir -1", -1, true},
  };
  for (const TNoHeroCase& C : Cases) {
    for (TSprite& S : HeroSprites)
      S = TSprite{};
    if (C.Loaded)
      InstallStrips();
    HeroX = 100;
    HeroY = 200;
    HeroDir = C.Dir;
    DrawnSlot = DrawnFrame = 7;
    EXPECT_EQ(DrawAndRead(), -1) << C.Name;
    EXPECT_EQ(DrawnSlot, 0) << C.Name;
    for (const TSprite& S : HeroSprites)
      EXPECT_EQ(S.CurFrame, 0) << C.Name;
  }
}

// The jumping strips are loaded, but no rule sets HeroDir to their slots.
TEST_F(Game, JumpsAndTurnsShowOnlyTheWalkingStrips) {
  BuildMap(fixture::FlatLevel());
  InstallStrips();
  HeroX = 100;
  HeroY = 325;
  TargetX = 400;
  GoLeft = false;
  std::vector<int> Slots(StripSlots.size(), 0);
  for (int Frame = 0; Frame < 300; ++Frame) {
    if (Frame % 40 == 0)
      MainForm->FormMouseDown(*MainForm, mbRight, {}, 0, 0);
    if (Frame == 150)
      MainForm->FormMouseDown(*MainForm, mbLeft, {}, 50, 300);
    MainForm->_ReDraw();
    ++Slots[std::size_t(DrawnSlot)];
  }
  EXPECT_GT(Slots[WalkLeftStrip], 0);
  EXPECT_GT(Slots[WalkRightStrip], 0);
  EXPECT_EQ(Slots[2], 0) << "frames drawn from the left jumping strip";
  EXPECT_EQ(Slots[4], 0) << "frames drawn from the right jumping strip";
}

TEST_F(Game, LoadHeroSpritesWithoutFilesLeavesTheSlotsEmpty) {
  TGameFolder Folder;
  LoadHeroSprites();
  for (const TSprite& S : HeroSprites) {
    EXPECT_FALSE(S.Sheet);
    EXPECT_FALSE(S.Frame);
  }
  HeroDir = 3;
  DrawHero();
  EXPECT_EQ(DrawnSlot, 0);
}

// ---- Loading from files ------------------------------------------------------------

TEST_F(Game, TilesAndStripsLoadFromTheirFiles) {
  TGameFolder Folder;
  Folder.Write("Data\\Tree.bmp", Bmp24(50, 50, TreePicture()));
  Folder.Write("Data\\Plat.bmp", Bmp24(50, 50, PlatPicture()));
  Folder.Write("Data\\Cloud.bmp", Bmp24(50, 50, CloudPicture()));
  Folder.Write("Data\\Finish.bmp", Bmp24(50, 50, FinishPicture()));
  const char* Strips[5] = {"", "Data\\MainHeroStep1.bmp", "Data\\MainHeroJump1.bmp",
                           "Data\\MainHeroStep2.bmp", "Data\\MainHeroJump2.bmp"};
  for (int S = 1; S <= 4; ++S)
    Folder.Write(Strips[S], Bmp24(25 * (StripLast[S] + 1), 25, StripPicture(S, StripLast[S])));
  LoadTiles();
  LoadHeroSprites();

  // Each slot's picture with its own transparency.
  InitMap(Map, 16, 8);
  for (int S = 0; S < 4; ++S)
    Map.Pics[2 * S][0] = std::int16_t(S);
  MainForm->CreateBG();
  const std::vector<std::uint32_t> Cells[4] = {KeyedOverWhite(TreePicture(), Magenta),
                                               PlatPicture(), KeyedOverWhite(CloudPicture(), Cyan),
                                               KeyedOverWhite(FinishPicture(), clBlack)};
  for (int S = 0; S < 4; ++S)
    EXPECT_EQ(Mismatches(
                  *BG, 100 * S, 0, 50, 50,
                  [&](int X, int Y) { return Cells[S][std::size_t(Y) * 50 + X]; }, "loaded tile"),
              0)
        << "slot " << S;
  const int Kinds[4] = {0, 1, 0, 0};
  for (int S = 0; S < 4; ++S)
    EXPECT_EQ(TileSet[S].Kind, Kinds[S]) << "slot " << S;

  // Each strip with its own frame count: a cycle of LastFrame frames after 0.
  HeroX = 300;
  HeroY = 100;
  for (int S = 1; S <= 4; ++S) {
    HeroDir = S;
    std::vector<int> Shown, Want = {0};
    for (int I = 0; I <= StripLast[S] + 1; ++I)
      Shown.push_back(DrawAndRead());
    for (int I = 1; I <= StripLast[S]; ++I)
      Want.push_back(I);
    Want.push_back(1);
    EXPECT_EQ(Shown, Want) << "slot " << S;
  }
}

// ---- One whole frame -----------------------------------------------------------

TEST_F(Game, AFrameShowsBackgroundHeroAndMarker) {
  InstallTiles();
  InstallStrips();
  MakeMarker();
  BuildMap({"................", "........2.......", "................", "................",
            "................", ".....4..........", "...0..........3.", "################"});
  MainForm->CreateBG();
  HeroX = 100;
  HeroY = 325;
  TargetX = 100;
  HeroDir = 3;
  MarkX = 400;
  MarkY = 300;
  TBitmap& Window = MainForm->Surface;
  Window.SetSize(800, 600);
  Window.Canvas.Brush.Color = clNavy;
  Window.Canvas.FillRect(Window.Canvas.ClipRect());
  MainForm->_ReDraw();

  std::vector<std::uint32_t> Want = Solid(800, 400, clWhite);
  for (int C = 0; C < 16; ++C) { // the ground, opaque plats
    Paint(Want, 800, 50 * C, 350, 50 * C + 50, 400, Brown);
    Paint(Want, 800, 50 * C, 350, 50 * C + 5, 355, Magenta);
  }
  Paint(Want, 800, 170, 310, 180, 350, Green);      // tree in cell (3, 6)
  Paint(Want, 800, 410, 65, 440, 85, Grey);         // cloud in cell (8, 1)
  Paint(Want, 800, 705, 300, 715, 350, Red);        // finish in cell (14, 6)
  Paint(Want, 800, 105, 330, 120, 345, Body(3, 0)); // hero, slot 3 frame 0
  Paint(Want, 800, 388, 188, 413, 213, clWhite);    // marker centred on (400, 200)
  Paint(Want, 800, 388, 200, 413, 201, clBlack);
  Paint(Want, 800, 400, 188, 401, 213, clBlack);

  EXPECT_EQ(Mismatches(
                *Buffer, 0, 0, 800, 400,
                [&](int X, int Y) { return Want[std::size_t(Y) * 800 + X]; }, "frame"),
            0);
  // The window shows the frame at rows 100 to 499 and keeps its colour above and below.
  EXPECT_EQ(Mismatches(
                Window, 0, 0, 800, 600,
                [&](int X, int Y) {
                  return Y < 100 || Y >= 500 ? clNavy : Want[std::size_t(Y - 100) * 800 + X];
                },
                "window"),
            0);
  EXPECT_EQ(DrawnSlot, 3);
  EXPECT_EQ(DrawnFrame, 0);
  EXPECT_EQ(HeroSprites[3].CurFrame, 1);
}

} // namespace
