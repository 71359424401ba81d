// SPDX-License-Identifier: Zlib
// The bundled level and pictures: the committed files are what the generator
// in tools/ makes, the game's reader sees exactly the pixels it drew, the
// level keeps the limits the motion rules rely on, and a scripted walk with
// the mouse alone carries the hero through every screen to the finish.
#include "engine/engn.h"
#include "platform/bmp.h"
#include "tests/command_lines.h"
#include "tools/art.h"
#include "tools/bmp_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const std::string Source = TILEWALK_DATA_SRC; // data/ in the source tree
const std::string Regenerate = " (rebuild it with tools/make_data.sh)";

std::vector<std::uint8_t> ReadBytes(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// The first pixel index at which two pictures differ, or -1.
long FirstDifference(const TDecodedBmp& Got, const TPicture& Want) {
  for (std::size_t K = 0; K < Want.Pixels.size(); ++K)
    if (Got.Pixels[K] != Want.Pixels[K])
      return long(K);
  return -1;
}

// ---- Pictures ------------------------------------------------------------------

struct TPictureRule {
  const char* Name;
  int W, H;
  int KeyX, KeyY; // the pixel whose colour the game leaves out; -1: drawn opaque
};

const TPictureRule PictureRules[] = {
    {"Tree.bmp", 50, 50, 1, 1},           {"Plat.bmp", 50, 50, -1, -1},
    {"Cloud.bmp", 50, 50, 1, 1},          {"Finish.bmp", 50, 50, 1, 1},
    {"MainHeroStep1.bmp", 250, 25, 3, 1}, {"MainHeroJump1.bmp", 225, 25, 3, 1},
    {"MainHeroStep2.bmp", 250, 25, 3, 1}, {"MainHeroJump2.bmp", 225, 25, 3, 1},
};

TEST(BundledPictures, FilesAreTheGeneratorsAndDecodeToItsPixels) {
  const std::vector<TDataPicture> Pictures = MakePictures();
  ASSERT_EQ(Pictures.size(), std::size(PictureRules));
  for (const TDataPicture& P : Pictures) {
    SCOPED_TRACE(P.Name);
    const std::vector<std::uint8_t> File = ReadBytes(Source + "/Data/" + P.Name);
    EXPECT_TRUE(File == EncodePicture(P.Picture, P.Form)) << "stale file" << Regenerate;
    const TDecodedBmp Got = DecodeBmp(File);
    ASSERT_EQ(Got.Width, P.Picture.W);
    ASSERT_EQ(Got.Height, P.Picture.H);
    const long Diff = FirstDifference(Got, P.Picture);
    EXPECT_EQ(Diff, -1) << "at x " << Diff % P.Picture.W << " y " << Diff / P.Picture.W;
  }
}

// Key-coloured pixels of the W x H frame at (X0, 0) that no run of key
// pixels joins to the frame's edge: holes punched into the figure.
long EnclosedKeyPixels(const TPicture& P, int X0, int W, int H, std::uint32_t Key) {
  std::vector<char> Seen(std::size_t(W) * H, 0);
  std::vector<std::pair<int, int>> Todo;
  auto IsKey = [&](int X, int Y) { return P.Pixels[Y * P.W + X0 + X] == Key; };
  auto Visit = [&](int X, int Y) {
    if (X >= 0 && Y >= 0 && X < W && Y < H && !Seen[Y * W + X] && IsKey(X, Y)) {
      Seen[Y * W + X] = 1;
      Todo.push_back({X, Y});
    }
  };
  for (int X = 0; X < W; ++X) {
    Visit(X, 0);
    Visit(X, H - 1);
  }
  for (int Y = 0; Y < H; ++Y) {
    Visit(0, Y);
    Visit(W - 1, Y);
  }
  while (!Todo.empty()) {
    auto [X, Y] = Todo.back();
    Todo.pop_back();
    Visit(X - 1, Y);
    Visit(X + 1, Y);
    Visit(X, Y - 1);
    Visit(X, Y + 1);
  }
  long Enclosed = 0;
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      Enclosed += IsKey(X, Y) && !Seen[Y * W + X];
  return Enclosed;
}

TEST(BundledPictures, SizesAndKeyColours) {
  const std::vector<TDataPicture> Pictures = MakePictures();
  for (const TPictureRule& Rule : PictureRules) {
    SCOPED_TRACE(Rule.Name);
    const TDataPicture* P = nullptr;
    for (const TDataPicture& Q : Pictures)
      if (Q.Name == Rule.Name)
        P = &Q;
    ASSERT_NE(P, nullptr);
    ASSERT_EQ(P->Picture.W, Rule.W);
    ASSERT_EQ(P->Picture.H, Rule.H);
    if (Rule.KeyX < 0)
      continue;
    // The game leaves out every pixel of the key colour, so the key pixel must
    // lie in the background and the figure must not use its colour: each
    // frame shows a figure with no key-coloured holes in it.
    const std::uint32_t Key = P->Picture.Pixels[Rule.KeyY * Rule.W + Rule.KeyX];
    const int FrameW = Rule.H == 25 ? 25 : Rule.W;
    for (int X0 = 0; X0 < Rule.W; X0 += FrameW) {
      long Figure = 0;
      for (int Y = 0; Y < Rule.H; ++Y)
        for (int X = 0; X < FrameW; ++X)
          Figure += P->Picture.Pixels[Y * Rule.W + X0 + X] != Key;
      EXPECT_GT(Figure, FrameW * Rule.H / 10) << "frame at x " << X0;
      EXPECT_EQ(EnclosedKeyPixels(P->Picture, X0, FrameW, Rule.H, Key), 0) << "frame at x " << X0;
    }
  }
}

// The encoders beyond what the bundled pictures happen to need: odd widths,
// runs longer than one code holds, literal stretches of every length.
TEST(PictureForms, EveryFormRoundTripsThroughTheReader) {
  struct TCase {
    const char* Name;
    int W, H;
    int Colours; // pixel colours cycle through this many, in runs of RunLength
    int RunLength;
  };
  const TCase Cases[] = {
      {"one pixel", 1, 1, 1, 1},
      {"odd width, all differing", 7, 3, 16, 1},
      {"pairs", 9, 4, 5, 2},
      {"runs of three", 11, 2, 16, 3},
      {"run longer than 255", 300, 2, 2, 280},
      {"literal longer than 255", 301, 1, 16, 1},
  };
  const TBmpForm Forms[] = {TBmpForm::Rle8,         TBmpForm::Rle4,       TBmpForm::Pal4,
                            TBmpForm::Pal8Core,     TBmpForm::Pal8V5,     TBmpForm::Rgb24,
                            TBmpForm::Rgb24TopDown, TBmpForm::Bitfields32};
  for (const TCase& Case : Cases) {
    TPicture P{Case.W, Case.H, {}};
    for (int K = 0; K < Case.W * Case.H; ++K)
      P.Pixels.push_back(0x102030u * std::uint32_t((K / Case.RunLength) % Case.Colours + 1) &
                         0xFFFFFFu);
    for (TBmpForm Form : Forms) {
      SCOPED_TRACE(std::string(Case.Name) + ", form " + std::to_string(int(Form)));
      const TDecodedBmp Got = DecodeBmp(EncodePicture(P, Form));
      ASSERT_EQ(Got.Width, P.W);
      ASSERT_EQ(Got.Height, P.H);
      const long Diff = FirstDifference(Got, P);
      EXPECT_EQ(Diff, -1) << "at x " << Diff % P.W << " y " << Diff / P.W;
    }
  }
}

TEST(PictureForms, TooManyColoursForThePaletteIsRefused) {
  TPicture P{17, 1, {}};
  for (std::uint32_t K = 0; K < 17; ++K)
    P.Pixels.push_back(K);
  EXPECT_THROW(EncodePicture(P, TBmpForm::Pal4), std::runtime_error);
  EXPECT_THROW(EncodePicture(P, TBmpForm::Rle4), std::runtime_error);
  EXPECT_NO_THROW(EncodePicture(P, TBmpForm::Rle8));
}

// ---- Level ---------------------------------------------------------------------

TEST(BundledLevel, FileIsTheGeneratorsAndLoadsAsDrawn) {
  const std::vector<std::uint8_t> File = ReadBytes(Source + "/MainMap.map");
  const std::string Want = MakeLevelFile();
  EXPECT_EQ(std::string(File.begin(), File.end()), Want) << "stale file" << Regenerate;

  TMap M;
  LoadMap(M, Source + "/MainMap.map");
  const std::vector<std::string>& Rows = LevelRows();
  ASSERT_EQ(M.LastRow + 1, int(Rows.size()));
  ASSERT_EQ(M.LastCol + 1, int(Rows[0].size()));
  for (int C = 0; C <= M.LastCol; ++C)
    for (int R = 0; R <= M.LastRow; ++R) {
      const char Cell = Rows[R][C];
      EXPECT_EQ(M.Pics[C][R], PictureOf(Cell)) << "column " << C << " row " << R;
      EXPECT_EQ(M.Blocks[C][R], BlockOf(Cell)) << "column " << C << " row " << R;
    }
}

TEST(BundledLevel, KeepsTheLimitsTheRulesRelyOn) {
  const std::vector<std::string>& Rows = LevelRows();
  const int Cols = int(Rows[0].size());
  EXPECT_EQ(Rows.size(), 8u);
  EXPECT_EQ(Cols % 16, 0);
  EXPECT_GE(Cols, 64);
  for (int C = 0; C < Cols; ++C)
    for (int R = 0; R < 8; ++R) {
      const char Cell = Rows[R][C];
      // A solid cell shows the block picture and only a solid cell does.
      EXPECT_EQ(BlockOf(Cell) == 1, PictureOf(Cell) == 1) << "column " << C << " row " << R;
    }
  // The hero enters a screen at X 0 at the height it left the last one and
  // leaves it past X 750: the two columns at each screen edge are ground with
  // free air above, so it neither lands inside a block nor is pushed aside.
  for (int Screen = 0; Screen * 16 < Cols; ++Screen)
    for (int C : {0, 1, 14, 15}) {
      const int Col = Screen * 16 + C;
      EXPECT_EQ(BlockOf(Rows[7][Col]), 1) << "column " << Col;
      for (int R = 0; R < 7; ++R)
        EXPECT_EQ(BlockOf(Rows[R][Col]), 0) << "column " << Col << " row " << R;
    }
  // The finish flag stands on the last screen.
  int Flags = 0;
  for (int C = 0; C < Cols; ++C)
    for (int R = 0; R < 8; ++R)
      if (Rows[R][C] == 'F') {
        ++Flags;
        EXPECT_GE(C, Cols - 16);
      }
  EXPECT_EQ(Flags, 1);
}

// ---- Playing it ----------------------------------------------------------------

struct TFrame {
  int HeroX = 0, HeroY = 0, ViewCol = 0, InAir = 0;
};

// Runs tilewalk-replay on the bundled data with Script and parses its frame lines.
std::vector<TFrame> Play(const std::string& Script, int& Status) {
  const std::string Command =
      ShellLine({std::string(TILEWALK_OUT) + "/tilewalk-replay" + ProgramSuffix, "--dir",
                 TILEWALK_OUT, Script});
  std::vector<TFrame> Frames;
  Status = ForEachOutputLine(Command, [&](const std::string& Line) {
    TFrame F;
    int N = 0, Dir = 0;
    if (std::sscanf(Line.c_str(),
                    "frame %d HeroX=%d HeroY=%d HeroDir=%d Sprite=%*s ViewCol=%d InAir=%d", &N,
                    &F.HeroX, &F.HeroY, &Dir, &F.ViewCol, &F.InAir) == 6)
      Frames.push_back(F);
    else
      ADD_FAILURE() << "unexpected line: " << Line;
  });
  return Frames;
}

// Routes through the bundled level, each played with the mouse alone.
struct TRoute {
  const char* Name;
  const char* Script;
  int Wraps; // times the hero drops out of the bottom and comes back at the top
};

const TRoute Routes[] = {
    {"walkthrough: drops through the gaps of screens 2 and 3",
     TILEWALK_SCRIPTS "/walkthrough.replay", 2},
    {"platforms: jumps onto the platforms of screen 3", TILEWALK_SCRIPTS "/platforms.replay", 1},
};

TEST(BundledLevel, EveryRouteReachesTheFinish) {
  const int Cols = int(LevelRows()[0].size());
  for (const TRoute& Route : Routes) {
    SCOPED_TRACE(Route.Name);
    int Status = -1;
    const std::vector<TFrame> Frames = Play(Route.Script, Status);
    EXPECT_EQ(Status, 0);
    ASSERT_FALSE(Frames.empty());

    // Every screen is visited, in order; the view never skips one.
    std::vector<int> Screens = {Frames[0].ViewCol};
    int Wraps = 0;
    int HighestOnScreen3 = 400;
    for (std::size_t K = 1; K < Frames.size(); ++K) {
      const TFrame& F = Frames[K];
      if (F.ViewCol != Screens.back())
        Screens.push_back(F.ViewCol);
      Wraps += Frames[K - 1].HeroY > 375 && F.HeroY == 5;
      if (F.ViewCol == 32 && F.InAir == 0)
        HighestOnScreen3 = std::min(HighestOnScreen3, F.HeroY);
    }
    std::vector<int> Want;
    for (int V = 0; V < Cols; V += 16)
      Want.push_back(V);
    EXPECT_EQ(Screens, Want);
    EXPECT_EQ(Wraps, Route.Wraps);
    EXPECT_EQ(HighestOnScreen3, 125) << "stood on the high platform";

    // It ends standing on the ground of the last screen beside the flag.
    const TFrame& End = Frames.back();
    EXPECT_EQ(End.ViewCol, Cols - 16);
    EXPECT_EQ(End.HeroX, 628);
    EXPECT_EQ(End.HeroY, 325);
    EXPECT_EQ(End.InAir, 0);
  }
}

} // namespace
