// SPDX-License-Identifier: Zlib
// Runs the tilewalk-level program and checks what it prints and returns.
#include "platform/graphics.h"
#include "tests/node_skip.h"
#include "tests/test_files.h"
#ifdef _WIN32
#include "platform/win32/wide.h"
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

const std::string Program = std::string(TILEWALK_OUT) + "/tilewalk-level" + ProgramSuffix;
// The usage line: every option the tool takes.
const std::string Usage = "usage: tilewalk-level FILE [--picture OUT.bmp] [--to-tiled OUT.tmx] "
                          "[--to-map OUT.map] | FILE --check | --version\n";

// Runs the program with Args (each quoted for the shell), its output caught in Dir.
TCommandRun RunTool(const TTempDir& Dir, std::vector<std::string> Args) {
  Args.insert(Args.begin(), Program);
  return RunCommand(ShellLine(Args), Dir);
}

struct TToolCase {
  const char* Name;
  std::string Level; // written to level.map; the first argument names it
  std::vector<std::string> Args;
  int Status;
  std::string Out;
  std::string Err;
};

const TToolCase ToolCases[] = {
    {"a good level, shown row by row",
     "3\n2\n\n1 2 3 4 5 6\n7 8 9 10 11 65535\n",
     {"level.map"},
     0,
     "columns 3\nrows 2\npictures\n1 3 5\n2 4 6\nblocks\n7 9 11\n8 10 -1\n",
     ""},
    {"a bad value: the record so far, then the error",
     "2\n2\n\n1 2 3 oops\n",
     {"level.map"},
     1,
     "columns 2\nrows 2\npictures\n1 3\n2 -1\nblocks\n0 0\n0 0\n",
     "error 106: Invalid numeric input\n"},
    {"a bad count: nothing sized",
     "1.0\n2\n\n",
     {"level.map"},
     1,
     "",
     "error 106: Invalid numeric input\n"},
    {"a missing file", "", {"missing.map"}, 1, "", "error 2: File not found\n"},
    {"a missing folder", "", {"nowhere/level.map"}, 1, "", "error 3: Invalid filename\n"},
    {"a negative count", "-4\n8\n\n", {"level.map"}, 1, "", "error: Range check error\n"},
    {"too many columns",
     "257\n8\n\n",
     {"level.map"},
     1,
     "",
     "error 106: Level size out of range: 257 columns (1 to 256 allowed)\n"},
    {"no argument", "", {}, 2, "", Usage},
    {"two arguments", "", {"level.map", "level.map"}, 2, "", Usage},
    {"help", "", {"--help"}, 2, "", Usage},
};

TEST(LevelTool, OutputAndStatus) {
  ASSERT_TRUE(std::filesystem::exists(Program)) << Program;
  for (const TToolCase& Case : ToolCases) {
    TTempDir Dir;
    Dir.Write("level.map", Case.Level);
    std::vector<std::string> Args;
    for (const std::string& A : Case.Args)
      Args.push_back(Dir / A);
    if (!Case.Args.empty() && Case.Args[0][0] == '-')
      Args = Case.Args;
    TCommandRun Run = RunTool(Dir, Args);
    EXPECT_EQ(Run.Status, Case.Status) << Case.Name;
    EXPECT_EQ(Run.Out, Case.Out) << Case.Name;
    EXPECT_EQ(Run.Err, Case.Err) << Case.Name;
  }
}

TEST(LevelTool, UnwritableOutputIsAFailure) {
  SKIP_ON_WINDOWS(NeedsFullDevice);
  TTempDir Dir;
  std::string Level = Dir.Write("level.map", "1\n1\n\n3\n4\n");
  int Raw = std::system(("'" + Program + "' '" + Level + "' >/dev/full 2>/dev/null").c_str());
  EXPECT_EQ(ExitStatusOf(Raw), 1);
  // Said in words, whether the level was good or not.
  std::string Bad = Dir.Write("bad.map", "2\n1\n\n5 x\n");
  struct {
    std::string Args, Err;
  } Cases[] = {
      {"'" + Level + "'", "error: Cannot write to standard output\n"},
      {"'" + Bad + "'",
       "error 106: Invalid numeric input\nerror: Cannot write to standard output\n"},
      // The check's findings (the hero strips are missing) meet the same full disk.
      {"'" + Level + "' --check", "error: Cannot write to standard output\n"},
  };
  for (const auto& C : Cases) {
    TCommandRun Run = RunCommand("{ '" + Program + "' " + C.Args + " >/dev/full; }", Dir);
    EXPECT_EQ(Run.Status, 1) << C.Args;
    EXPECT_EQ(Run.Err, C.Err) << C.Args;
  }
}

// ---- --picture -------------------------------------------------------------------

// A W x H BMP file whose pixel (X, Y) is Pixel(X, Y).
std::string Bmp(int W, int H, const std::function<TColor(int, int)>& Pixel) {
  std::vector<TColor> P;
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      P.push_back(Pixel(X, Y));
  return Bmp24(W, H, P);
}

constexpr TColor Red = RGBColor(255, 0, 0);
constexpr TColor Blue = RGBColor(0, 0, 255);
constexpr TColor Yellow = RGBColor(255, 255, 0);
constexpr TColor Green = RGBColor(0, 128, 0);

// Tiles beside the level: a 60 x 60 tree (keyed red, blue from X 40 on) that
// spills into the cells right of and below it, an opaque yellow platform, no
// cloud, and a finish keyed black with a green square.
void WriteTiles(const TTempDir& Dir) {
  Dir.Write("Data/Tree.bmp", Bmp(60, 60, [](int X, int) { return X >= 40 ? Blue : Red; }));
  Dir.Write("Data/Plat.bmp", Bmp(50, 50, [](int, int) { return Yellow; }));
  Dir.Write("Data/Finish.bmp", Bmp(50, 50, [](int X, int Y) {
              return X >= 20 && X < 30 && Y >= 20 && Y < 30 ? Green : clBlack;
            }));
}

// Columns: tree over platform; cloud (missing) over slot 4; empty over finish.
const std::string PictureLevel = "3\n2\n\n0 1 2 4 -1 3\n0 0 0 0 0 0\n";

TEST(LevelTool, PictureIsComposedCellByCell) {
  TTempDir Dir;
  WriteTiles(Dir);
  std::string Level = Dir.Write("level.map", PictureLevel);
  std::string Out = Dir / "level.bmp";
  TCommandRun Run = RunTool(Dir, {Level, "--picture", Out});
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  EXPECT_EQ(Run.Err, "");
  EXPECT_EQ(Run.Out, "columns 3\nrows 2\npictures\n0 2 -1\n1 4 3\nblocks\n0 0 0\n0 0 0\n");
  TBitmap Picture;
  Picture.LoadFromFile(Out);
  ASSERT_EQ(Picture.Width(), 150);
  ASSERT_EQ(Picture.Height(), 100);
  struct {
    const char* What;
    int X, Y;
    TColor Expected;
  } Points[] = {
      {"tree's key colour left out", 0, 0, clWhite},
      {"tree's own pixels", 45, 5, Blue},
      {"tree spilling into the next column", 55, 5, Blue},
      {"platform drawn over the tree's spill", 45, 55, Yellow},
      {"platform opaque, key colour included", 1, 51, Yellow},
      {"missing cloud draws nothing", 75, 25, clWhite},
      {"slot 4 draws nothing", 75, 75, clWhite},
      {"empty cell", 125, 25, clWhite},
      {"finish's own pixels", 125, 75, Green},
      {"finish's key colour left out", 105, 55, clWhite},
  };
  for (const auto& P : Points)
    EXPECT_EQ(Picture.Canvas.Pixel(P.X, P.Y), P.Expected) << P.What;
}

TEST(LevelTool, PictureFailures) {
  struct {
    const char* Name;
    std::string Level;
    std::string Finish; // bytes of Data/Finish.bmp, or empty for the good one
    std::string OutFolder;
    std::string Err;
  } Cases[] = {
      {"a broken tile picture", PictureLevel, "this is no BMP file, only some text", "",
       "error: Bitmap image is not valid\n"},
      {"an output folder that does not exist", PictureLevel, "", "/nowhere",
       "error: Cannot create file \""},
      {"a level too large for one picture", "256\n256\n\n", "", "",
       "error: Out of system resources\n"},
  };
  for (const auto& Case : Cases) {
    TTempDir Dir;
    WriteTiles(Dir);
    if (!Case.Finish.empty())
      Dir.Write("Data/Finish.bmp", Case.Finish);
    std::string Level = Dir.Write("level.map", Case.Level);
    std::string Out = Dir.Path.string() + Case.OutFolder + "/level.bmp";
    TCommandRun Run = RunTool(Dir, {Level, "--picture", Out});
    EXPECT_EQ(Run.Status, 1) << Case.Name;
    EXPECT_EQ(Run.Err.substr(0, Case.Err.size()), Case.Err) << Case.Name << ": " << Run.Err;
    // The level itself was read, so it is shown.
    EXPECT_EQ(Run.Out.substr(0, Run.Out.find('\n')),
              "columns " + Case.Level.substr(0, Case.Level.find('\n')))
        << Case.Name;
    EXPECT_FALSE(std::filesystem::exists(Out)) << Case.Name;
  }
}

// A picture that cannot be written whole leaves the file it would replace as
// it was, and no scrap beside it.
TEST(LevelTool, PictureOnAFullDiskKeepsTheOldFile) {
  SKIP_IN_NODE(NodeLacks::FileSizeLimit);
  SKIP_ON_WINDOWS(NeedsFileSizeLimit);
  TTempDir Dir;
  WriteTiles(Dir);
  std::string Level = Dir.Write("level.map", GroundLevel());
  std::string Out = Dir.Write("out/level.bmp", "the old picture");
  TCommandRun Run;
  {
    TFileSizeLimit Disk(64 * 1024); // the picture is 800 x 400, 960,054 bytes
    Run = RunTool(Dir, {Level, "--picture", Out});
  }
  EXPECT_EQ(Run.Status, 1);
  EXPECT_EQ(Run.Err, "error: Cannot create file \"" + Out + "\". File too large\n");
  EXPECT_EQ(ReadFile(Out), "the old picture");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path / "out"), {}), 1);
  ASSERT_EQ(RunTool(Dir, {Level, "--picture", Out}).Status, 0);
  EXPECT_EQ(ReadFile(Out).size(), 960054u);
}

TEST(LevelTool, ControlBytesOfANameAreShownEscaped) {
  TTempDir Dir;
  std::string Level = Dir.Write("level.map", "1\n1\n\n3\n4\n");
  TCommandRun Run = RunTool(Dir, {Level, "--picture", Dir / "no\x1b[2Jwhere/level.bmp"});
  EXPECT_EQ(Run.Status, 1);
#ifdef _WIN32
  // The full name as Windows makes it, and the system's own reason.
  const std::string Shown = Dir / "no\\x1B[2Jwhere\\level.bmp";
  const std::string Reason = SystemText(3); // a folder on the way is missing
#else
  const std::string Shown = Dir / "no\\x1B[2Jwhere/level.bmp";
  const std::string Reason = "No such file or directory";
#endif
  EXPECT_EQ(Run.Err, "error: Cannot create file \"" + Shown + "\". " + Reason + "\n");
}

// 160 x 160 cells make an 8000 x 8000 picture: within the size limits, but
// 256 MiB that a 250 MB address space cannot give.
TEST(LevelTool, APictureTheSystemCannotGiveIsOutOfResources) {
  SKIP_ON_WINDOWS(NeedsAddressSpaceLimit);
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
  SKIP_IN_NODE(NodeLacks::AddressSpaceLimit);
  TTempDir Dir;
  std::string Level = Dir.Write("level.map", "160\n160\n\n");
  std::string Out = Dir / "level.bmp";
  TCommandRun Run = RunCommand(
      "ulimit -v 250000 && exec '" + Program + "' '" + Level + "' --picture '" + Out + "'", Dir);
  EXPECT_EQ(Run.Status, 1);
  EXPECT_EQ(Run.Err, "error: Out of system resources\n");
  EXPECT_FALSE(std::filesystem::exists(Out));
}

} // namespace
