// SPDX-License-Identifier: Zlib
// Heap allocations of the running game: once start-up is over, frames and
// presses allocate nothing; an allocation a file causes that the system
// refuses ends start-up with the error box, not an uncaught exception.
#include "app/recording.h"
#include "engine/map_reader.h"
#include "game/game.h"
#include "platform/bmp.h"
#include "platform/errors.h"
#include "platform/headless/headless.h"
#include "tests/alloc_watch.h"
#include "tests/script_events.h"
#include "tests/test_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A W x H picture of Colour with a border of Key, so keyed drawing has work.
std::vector<std::uint8_t> Picture(int W, int H, TColor Colour, TColor Key) {
  std::vector<std::uint32_t> P(std::size_t(W) * H, Colour);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      if (Y < 2 || X % 25 < 4)
        P[std::size_t(Y) * W + X] = Key;
  return EncodeBmp24(W, H, P);
}

// Two screens: ground along row 7, trees and clouds, a wall on the second
// screen and the finish at its end.
std::string Level() {
  const int Cols = 32, Rows = 8;
  std::ostringstream L;
  L << Cols << "\n" << Rows << "\n\n";
  for (int Layer = 0; Layer < 2; ++Layer) {
    for (int C = 0; C < Cols; ++C) {
      for (int R = 0; R < Rows; ++R) {
        int V;
        if (Layer == 0)
          V = R == 7                 ? 1
              : R == 1 && C % 3 == 0 ? 2
              : R == 6 && C % 5 == 2 ? 0
              : C == 31 && R == 6    ? 3
                                     : -1;
        else
          V = R == 7 || (C == 22 && R == 6) ? 1 : 0;
        L << V << (R + 1 < Rows ? " " : "\n");
      }
    }
  }
  return L.str();
}

class AllocTest : public ::testing::Test {
protected:
  void SetUp() override {
    Dir.Write("MainMap.map", Level());
    Dir.Write("Data/Tree.bmp", Picture(50, 50, RGBColor(0, 128, 0), clWhite));
    Dir.Write("Data/Plat.bmp", Picture(50, 50, RGBColor(128, 64, 0), clBlack));
    Dir.Write("Data/Cloud.bmp", Picture(50, 50, RGBColor(200, 200, 255), clNavy));
    Dir.Write("Data/Finish.bmp", Picture(50, 50, RGBColor(255, 0, 0), clWhite));
    for (const char* Strip : {"MainHeroStep1", "MainHeroStep2"})
      Dir.Write(std::string("Data/") + Strip + ".bmp",
                Picture(250, 25, RGBColor(255, 200, 0), RGBColor(1, 2, 3)));
    for (const char* Strip : {"MainHeroJump1", "MainHeroJump2"})
      Dir.Write(std::string("Data/") + Strip + ".bmp",
                Picture(225, 25, RGBColor(255, 100, 0), RGBColor(1, 2, 3)));
  }

  void TearDown() override {
    Application.Reset();
    ResetGame();
  }

  TGameFolder Dir;
};

struct TPress {
  int Tick;
  TMouseButton Button;
  int X, Y;
  bool Double;
};

// Walks right to the next screen, jumps, turns back, presses in the bands
// and with the middle button, double clicks: 1000 frames on Window, with
// the heap allocations they made.
void PlayTheWalk(THeadlessBackend& Window, const std::ostringstream& Errors) {
  const std::vector<TPress> Presses = {
      {5, mbLeft, 790, 300, false},   {120, mbRight, 400, 300, false},
      {121, mbRight, 400, 300, true}, {300, mbLeft, 300, 50, false},
      {420, mbMiddle, 10, 10, false}, {500, mbLeft, 780, 560, false},
      {501, mbLeft, 780, 560, true},  {700, mbRight, 0, 0, false},
      {800, mbLeft, 100, 250, false}, {950, mbLeft, 799, 599, false},
  };
  int Ticked = 0;
  std::size_t Next = 0;
  ResetAllocationWatch();
  for (int Tick = 0; Tick < 1000; ++Tick) {
    for (; Next < Presses.size() && Presses[Next].Tick == Tick; ++Next)
      Window.Press(Presses[Next].Button, Presses[Next].X, Presses[Next].Y, Presses[Next].Double);
    Ticked += Window.Tick();
  }
  const long Counted = AllocationCount();

  EXPECT_EQ(Ticked, 1000);
  EXPECT_EQ(Errors.str(), "");
  EXPECT_EQ(Map.ViewCol, 16) << "the hero never reached the second screen";
  EXPECT_EQ(Counted, 0) << "heap allocations in 1000 frames with " << Presses.size() << " presses";
}

TEST_F(AllocTest, FramesAndPressesAllocateNothing) {
  std::ostringstream Errors;
  THeadlessBackend* Started = StartHeadlessGame(Errors);
  ASSERT_TRUE(Started) << Errors.str();
  ASSERT_EQ(Errors.str(), "");
  PlayTheWalk(*Started, Errors);
}

// Recorded (tilewalk --record), the same frames and presses allocate nothing
// either: each only adds to a line of the recording kept in reserved room.
TEST_F(AllocTest, RecordedFramesAndPressesAllocateNothing) {
  std::string Why;
  ASSERT_TRUE(StartRecording(Dir / "rec.replay", "MainMap.map", Why)) << Why;
  std::ostringstream Errors;
  Application.Reset();
  ResetGame();
  auto Backend = std::make_unique<THeadlessBackend>(Errors);
  THeadlessBackend& Window = *Backend;
  Application.Initialize(std::move(Backend));
  Application.CreateForm(MainForm);
  RecordEvents(*MainForm);
  ASSERT_EQ(Application.Run(), 0) << Errors.str();
  PlayTheWalk(Window, Errors);
  EXPECT_TRUE(FinishRecording());
  EXPECT_NE(ReadFile(Dir / "rec.replay").find("press left 780 560 double\n"), std::string::npos);
}

TEST_F(AllocTest, APictureThatCannotBeAllocatedEndsStartUpAsOutOfResources) {
  // 3 MB, read and decoded after the 1.3 MB screen buffer is made: only
  // the picture's own allocations fail.
  Dir.Write("Data/Plat.bmp", Bmp24(Filled(1024, 1024, clWhite)));
  std::ostringstream Errors;
  Application.Reset();
  ResetGame();
  Application.Initialize(std::make_unique<THeadlessBackend>(Errors));
  ResetAllocationWatch();
  FailAllocationsFrom(std::size_t(2) << 20);
  Application.CreateForm(MainForm);
  const int Status = Application.Run();
  ResetAllocationWatch();
  EXPECT_EQ(Status, 1);
  EXPECT_EQ(Errors.str(), "error Out of system resources\n");
}

TEST(LevelAlloc, ALevelThatCannotBeAllocatedIsOutOfResources) {
  TTempDir Dir;
  const std::string Text = "256\n256\n\n";
  const std::string File = Dir.Write("level.map", Text);
  struct TCase {
    const char* Name;
    std::size_t FailFrom;
    std::function<void(TMap&)> Load;
  };
  const TCase Cases[] = {
      {"the reader's block", LevelBlockSize, [&](TMap& M) { LoadMap(M, File); }},
      {"a column of the layers", 256 * sizeof(std::int16_t),
       [&](TMap& M) {
         LoadMapFromMemory(
             M, std::span(reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size()));
       }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMap M;
    EXPECT_EQ(WhatFailingAllocationsRaise(C.FailFrom, [&] { C.Load(M); }),
              "Out of system resources");
  }
}

} // namespace
