// tilewalk-replay as a program: its frame lines, screenshots, command line
// and exit statuses, run on small scripts and levels written here.
#include "platform/bmp.h"
#include "platform/graphics.h"
#include "tests/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> L;
  std::istringstream In(Text);
  for (std::string Line; std::getline(In, Line);)
    L.push_back(Line);
  return L;
}

class Replay : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(Game / "Data");
    Root.Write("game/MainMap.map", GroundLevel());
  }

  // Runs the driver in Root with Args, the script on standard input.
  TCommandRun Run(const std::string& Script, const std::string& Args = "--dir game") {
    Root.Write("script.txt", Script);
    return RunCommand("cd '" + Root.Path.string() + "' && '" TILEWALK_OUT "/tilewalk-replay' " +
                          Args + " <script.txt",
                      Root);
  }

  TTempDir Root;
  const fs::path Game = Root.Path / "game";
};

TEST_F(Replay, PrintsOneLineAfterEveryFrame) {
  TCommandRun R = Run("tick 2\n"
                      "# a comment, then a blank line\n"
                      "\n"
                      "paint\n"
                      "press left 400 300\r\n"
                      "press right 10 10 double\n"
                      "tick\n");
  EXPECT_EQ(R.Status, 0) << R.Err;
  EXPECT_EQ(R.Err, "");
  std::vector<std::string> L = Lines(R.Out);
  ASSERT_EQ(L.size(), 5u) << R.Out;
  const std::regex Format("frame [0-9]+ HeroX=-?[0-9]+ HeroY=-?[0-9]+ HeroDir=-?[0-9]+ "
                          "Sprite=(-|[0-9]+:[0-9]+) ViewCol=-?[0-9]+ InAir=[01] TargetX=-?[0-9]+ "
                          "GoLeft=[01] MarkX=-?[0-9]+ MarkY=-?[0-9]+");
  for (std::size_t I = 0; I < L.size(); ++I) {
    EXPECT_TRUE(std::regex_match(L[I], Format)) << L[I];
    EXPECT_EQ(L[I].rfind("frame " + std::to_string(I + 1) + " ", 0), 0u) << L[I];
  }
  // Frame 1 is the first paint; it shows the start values and its motion
  // step has let the hero fall once. No picture exists, so no sprite drew.
  EXPECT_EQ(L[0], "frame 1 HeroX=0 HeroY=5 HeroDir=3 Sprite=- ViewCol=0 InAir=1 TargetX=0 "
                  "GoLeft=1 MarkX=-25 MarkY=-25");
  // The presses ran no frame; the frame after them shows their effect.
  EXPECT_NE(L[4].find(" TargetX=400 GoLeft=0 MarkX=400 MarkY=300"), std::string::npos) << L[4];
}

TEST_F(Replay, TheEndOfTheScriptAndCloseEndNormally) {
  TCommandRun Ended = Run("");
  EXPECT_EQ(Ended.Status, 0);
  EXPECT_EQ(Lines(Ended.Out).size(), 1u) << Ended.Out;
  TCommandRun Closed = Run("close\ntick 5\n");
  EXPECT_EQ(Closed.Status, 0);
  EXPECT_EQ(Lines(Closed.Out).size(), 1u) << "nothing runs after close: " << Closed.Out;
}

TEST_F(Replay, ScriptFileAndShotAreRelativeToTheStartFolder) {
  Root.Write("cmds", "tick 3\nshot shots/a.bmp\n");
  fs::create_directory(Root.Path / "shots");
  TCommandRun R = Run("", "--dir game cmds");
  ASSERT_EQ(R.Status, 0) << R.Err;
  EXPECT_EQ(Lines(R.Out).size(), 4u);
  std::string File = ReadFile(Root.Path / "shots" / "a.bmp");
  ASSERT_FALSE(File.empty());
  TDecodedBmp Shot =
      DecodeBmp(std::span(reinterpret_cast<const std::uint8_t*>(File.data()), File.size()));
  ASSERT_EQ(Shot.Width, 800);
  ASSERT_EQ(Shot.Height, 600);
  auto At = [&](int X, int Y) { return Shot.Pixels[std::size_t(Y) * 800 + std::size_t(X)]; };
  EXPECT_EQ(At(0, 0), clNavy);
  EXPECT_EQ(At(799, 599), clNavy);
  EXPECT_EQ(At(400, 300), clWhite) << "an empty cell of the background";
}

TEST_F(Replay, ProgramDirDecidesWhichPicturesExist) {
  // A hero strip, ten frames: drawn when the program folder has it.
  Root.Write("game/Data/MainHeroStep2.bmp", Bmp24(Filled(250, 25, clWhite)));
  fs::create_directory(Root.Path / "empty");
  TCommandRun Found = Run("tick\n");
  ASSERT_EQ(Found.Status, 0) << Found.Err;
  EXPECT_NE(Lines(Found.Out).at(1).find(" Sprite=3:1 "), std::string::npos) << Found.Out;
  TCommandRun Missing = Run("tick\n", "--dir game --program-dir empty");
  ASSERT_EQ(Missing.Status, 0) << Missing.Err;
  EXPECT_NE(Lines(Missing.Out).at(1).find(" Sprite=- "), std::string::npos) << Missing.Out;
}

TEST_F(Replay, AStartUpFailureEndsWithStatusOne) {
  fs::remove(Game / "MainMap.map");
  TCommandRun R = Run("tick\n");
  EXPECT_EQ(R.Status, 1);
  EXPECT_EQ(R.Out, "error File not found\n");
}

TEST_F(Replay, AMalformedLineEndsWithStatusTwo) {
  struct TCase {
    const char* Name;
    std::string Script;
    const char* Message; // how stderr begins
  };
  const TCase Cases[] = {
      {"an unknown command", "tick\njump\n", "line 2: unknown command \"jump\""},
      {"a negative count", "tick -1\n", "line 1: \"tick\" takes a count from 0 to 1000000000"},
      {"a count past the largest", "tick 1000000001\n",
       "line 1: \"tick\" takes a count from 0 to 1000000000"},
      {"a count that is no number", "tick many\n",
       "line 1: \"tick\" takes a count from 0 to 1000000000"},
      {"two counts", "tick 1 2\n", "line 1: \"tick\" takes a count from 0 to 1000000000"},
      {"a count with a sign", "paint +1\n", "line 1: \"paint\" takes a count from 0 to 1000000000"},
      {"an unknown button", "press up 1 1\n",
       "line 1: unknown button \"up\" (left, right or middle)"},
      {"a press right of the window", "press left 800 0\n",
       "line 1: press at 800, 0 lies outside the 800 x 600 window"},
      {"a press above the window", "press left 0 -1\n",
       "line 1: press at 0, -1 lies outside the 800 x 600 window"},
      {"a press without Y", "press left 1\n", "line 1: \"press\" takes BUTTON X Y [double]"},
      {"a press with a word other than double", "press left 1 1 twice\n",
       "line 1: \"press\" takes BUTTON X Y [double]"},
      {"close with an argument", "close now\n", "line 1: \"close\" takes nothing"},
      {"shot without a file name", "shot\n", "line 1: \"shot\" takes a file name"},
      {"shot into a missing folder", "shot no/such/folder/a.bmp\n", "line 1: cannot write \""},
      {"a line too long", "\n\n" + std::string(5000, 'x') + "\n", "line 3: longer than 4096 bytes"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TCommandRun R = Run(C.Script);
    EXPECT_EQ(R.Status, 2) << C.Script;
    EXPECT_EQ(R.Err.rfind(C.Message, 0), 0u) << "script " << C.Script << "gave: " << R.Err;
    // The lines before the bad one ran.
    EXPECT_GE(Lines(R.Out).size(), 1u) << C.Script;
  }
}

TEST_F(Replay, ABadCommandLineEndsWithStatusTwo) {
  struct TCase {
    const char* Name;
    const char* Args;
  };
  const TCase Cases[] = {
      {"--dir without its folder", "--dir"},
      {"an unknown option", "--speed 2"},
      {"two scripts", "a b"},
      {"a missing game folder", "--dir no-such-folder"},
      {"a missing script", "no-such-script"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TCommandRun R = Run("", C.Args);
    EXPECT_EQ(R.Status, 2) << C.Args;
    EXPECT_NE(R.Err, "") << C.Args;
    EXPECT_EQ(R.Out, "") << C.Args;
  }
}

} // namespace
