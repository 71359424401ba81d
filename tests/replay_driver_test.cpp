// SPDX-License-Identifier: Zlib
// tilewalk-replay as a program: its frame lines, screenshots, command line
// and exit statuses, run on small scripts and levels written here.
#include "platform/bmp.h"
#include "platform/graphics.h"
#include "tests/node_skip.h"
#include "tests/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const std::string Driver = TILEWALK_OUT "/tilewalk-replay"s + ProgramSuffix;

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
    return RunCommand(
        InFolder(Root.Path.string()) + ShellWord(Driver) + " " + Args + " <script.txt", Root);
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
                      "press middle 10 10 alt ctrl shift\n"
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
  struct TCase {
    const char* Name;
    std::function<void()> Break; // what becomes of the level
    const char* Out;
  };
  std::vector<TCase> Cases = {
      {"no level", [&] { fs::remove(Game / "MainMap.map"); }, "error File not found\n"},
  };
#ifndef _WIN32
  // A system error with no message of its own says its number alone (the
  // system's own: Emscripten's C library numbers them as WASI does).
  Cases.push_back({"a symbolic link loop",
                   [&] { fs::create_symlink("MainMap.map", Game / "MainMap.map"); },
                   InNode ? "error I/O error 32\n" : "error I/O error 40\n"});
#else
  std::printf("not on Windows: the symbolic link loop row: %s\n", NeedsSymlink);
#endif
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    fs::remove(Game / "MainMap.map");
    C.Break();
    TCommandRun R = Run("tick\n");
    EXPECT_EQ(R.Status, 1);
    EXPECT_EQ(R.Out, C.Out);
    EXPECT_EQ(R.Err, "");
  }
}

// The first frames on the test level, as the driver prints them.
const std::string Frame1 = "frame 1 HeroX=0 HeroY=5 HeroDir=3 Sprite=- ViewCol=0 InAir=1 TargetX=0 "
                           "GoLeft=1 MarkX=-25 MarkY=-25\n";
const std::string Frame2 = "frame 2 HeroX=0 HeroY=10 HeroDir=3 Sprite=- ViewCol=0 InAir=1 "
                           "TargetX=0 GoLeft=1 MarkX=-25 MarkY=-25\n";

TEST_F(Replay, AMalformedLineEndsWithStatusTwo) {
  struct TCase {
    const char* Name;
    std::string Script;
    const char* Message;      // how stderr begins
    std::string Out = Frame1; // the frames of the lines before the bad one
  };
  const TCase Cases[] = {
      {"an unknown command", "tick\njump\n", "line 2: unknown command \"jump\"", Frame1 + Frame2},
      {"control bytes shown escaped", "jump\x1b[2J\x07\n",
       "line 1: unknown command \"jump\\x1B[2J\\x07\"\n"},
      {"a NUL shown escaped", "tick\0\n"s, "line 1: unknown command \"tick\\x00\"\n"},
      {"control bytes in a press", "press left 1\x1b 2\n",
       "line 1: press at 1\\x1B, 2 lies outside the 800 x 600 window\n"},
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
      {"a press without Y", "press left 1\n",
       "line 1: \"press\" takes BUTTON X Y [double] [shift] [ctrl] [alt]\n"},
      {"a press with a word other than double or a key", "press left 1 1 twice\n",
       "line 1: \"press\" takes BUTTON X Y [double] [shift] [ctrl] [alt]\n"},
      {"a press with a key held twice", "press left 1 1 shift double shift\n",
       "line 1: \"press\" takes BUTTON X Y [double] [shift] [ctrl] [alt]\n"},
      {"close with an argument", "close now\n", "line 1: \"close\" takes nothing"},
      {"shot without a file name", "shot\n", "line 1: \"shot\" takes a file name"},
      {"shot of a name holding a NUL", "shot nul.bmp\0.txt\n"s,
       "line 1: \"shot\" takes a file name without a NUL byte"},
      {"shot into a missing folder", "shot no/such/folder/a.bmp\n", "line 1: cannot write \""},
      {"a line too long", "\n\n" + std::string(5000, 'x') + "\n", "line 3: longer than 4096 bytes"},
      {"a line too long after a tick", "tick\n" + std::string(4097, 'x'),
       "line 2: longer than 4096 bytes", Frame1 + Frame2},
      {"the longest line", "#" + std::string(4095, 'x') + "\njump\n", "line 2: unknown command"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TCommandRun R = Run(C.Script);
    EXPECT_EQ(R.Status, 2) << C.Script;
    EXPECT_EQ(R.Err.rfind(C.Message, 0), 0u) << "script " << C.Script << "gave: " << R.Err;
    // The lines before the bad one ran, and nothing after it.
    EXPECT_EQ(R.Out, C.Out) << C.Script;
  }
}

// Faults of the script's source and of the output: each ends in status 2
// with its message, after the frame lines that ran.
TEST_F(Replay, AFaultOfTheInputOrOutputEndsWithStatusTwoAndKeepsTheFrames) {
  SKIP_ON_WINDOWS(NeedsPosixStreams);
  const std::string Start = ShellWord(Driver) + " --dir game";
  struct TCase {
    const char* Name;
    std::string Command; // run in Root
    const char* Message; // the whole of stderr
    std::string Out;
  } Cases[] = {
      {"a folder on standard input", Start + " <game",
       "line 1: cannot read the script: Is a directory\n", Frame1},
      // Refused at its 4097th byte: an endless line must not be read to its end.
      {"the zero device", "timeout 20 " + Start + " </dev/zero", "line 1: longer than 4096 bytes\n",
       Frame1},
      {"a full standard output", "{ printf 'tick\\n' | " + Start + " >/dev/full; }",
       "tilewalk-replay: cannot write to standard output: No space left on device\n", ""},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TCommandRun R = RunCommand("cd '" + Root.Path.string() + "' && " + C.Command, Root);
    EXPECT_EQ(R.Status, 2);
    EXPECT_EQ(R.Err, C.Message);
    EXPECT_EQ(R.Out, C.Out);
  }
}

// A shot that cannot be written whole leaves the file it would replace as it
// was, and no scrap beside it.
TEST_F(Replay, AShotOnAFullDiskKeepsTheOldFile) {
  SKIP_IN_NODE(NodeLacks::FileSizeLimit);
  SKIP_ON_WINDOWS(NeedsFileSizeLimit);
  Root.Write("shots/a.bmp", "the old shot");
  TCommandRun R;
  {
    TFileSizeLimit Disk(64 * 1024); // a shot is 1,440,054 bytes
    R = Run("tick\nshot shots/a.bmp\ntick\n");
  }
  EXPECT_EQ(R.Status, 2);
  EXPECT_EQ(R.Err, "line 2: cannot write \"" + (Root.Path / "shots/a.bmp").string() +
                       "\": File too large\n");
  EXPECT_EQ(R.Out, Frame1 + Frame2);
  EXPECT_EQ(ReadFile(Root.Path / "shots/a.bmp"), "the old shot");
  std::vector<std::string> Left;
  for (const auto& E : fs::directory_iterator(Root.Path / "shots"))
    Left.push_back(E.path().filename().string());
  EXPECT_EQ(Left, std::vector<std::string>{"a.bmp"});
  // With room, the shot replaces the old file whole.
  ASSERT_EQ(Run("shot shots/a.bmp\n").Status, 0);
  EXPECT_EQ(ReadFile(Root.Path / "shots/a.bmp").size(), 1440054u);
}

// SIGTERM ends the driver by that signal, but only after the frame lines so
// far are out: while it waits for the next script line, and amid a long run.
TEST_F(Replay, ASignalKeepsTheFrameLinesThatRan) {
  SKIP_ON_WINDOWS(NeedsSignals);
  const std::string Start = "cd '" + Root.Path.string() +
                            "' && { mkfifo in && : >frames || exit; }; { '" TILEWALK_OUT
                            "/tilewalk-replay' --dir game <in >frames & "
                            "echo $! >pid; wait $!; echo $? >status; } & exec 3>in; ";
  // Each wait is bounded (10 s); the driver is killed either way.
  const std::string Kill = "while [ ! -s pid ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done; "
                           "kill -TERM $(cat pid); exec 3>&-; wait";
  struct TCase {
    const char* Name;
    std::string Script;
    std::string Until; // a shell test on the output to wait for
  } Cases[] = {
      {"waiting for the script", "tick 3", "[ \"$(wc -l <frames)\" -lt 4 ]"},
      {"amid a long run", "tick 1000000000", "[ \"$(wc -c <frames)\" -lt 200000 ]"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    for (const char* F : {"in", "frames", "pid", "status"})
      fs::remove(Root.Path / F);
    TCommandRun R = RunCommand(Start + "printf '" + C.Script + "\\n' >&3; i=0; while " + C.Until +
                                   " && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done; " + Kill,
                               Root);
    EXPECT_EQ(ReadFile(Root.Path / "status"), "143\n") << "ended by SIGTERM";
    std::string Out = ReadFile(Root.Path / "frames");
    std::vector<std::string> L = Lines(Out);
    ASSERT_GE(L.size(), 4u) << R.Err;
    EXPECT_EQ(Out.back(), '\n') << "no line is cut";
    EXPECT_EQ(L.back().rfind("frame " + std::to_string(L.size()) + " ", 0), 0u) << L.back();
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
      {"a folder as the script", "--dir game game"},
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
