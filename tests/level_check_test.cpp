// SPDX-License-Identifier: Zlib
// tilewalk-level --check on a table of small broken folders: each finding
// the game would otherwise keep quiet about, one line each.
#include "tests/node_skip.h"
#include "tests/test_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace {

const std::string Program = std::string(TILEWALK_OUT) + "/tilewalk-level" + ProgramSuffix;
// Holds the Data/ folder that the table test copies before spoiling it, and MainMap.map, which the
// bundled-level test checks where it lies.
const std::string DataSource = TILEWALK_DATA_SRC; // data/ in the source tree

// Background of the pictures made here; the antialiased-tree row expects this same colour spelt
// ff00ff.
constexpr TColor Key = RGBColor(255, 0, 255);

// A 16 x 8 level: a tree, a platform (solid), a cloud and the finish in
// row 6, solid ground of platforms in row 7.
std::string GoodLevel() {
  std::string S = "16\n8\n\n";
  for (int C = 0; C < 16; ++C)
    S += "-1 -1 -1 -1 -1 -1 " + std::to_string(C < 4 ? C : -1) + " 1\n";
  // Column 1 alone is solid in row 6, under its platform picture. Its line therefore differs from
  // the others, and a search for "0 0 0 0 0 0 0 1" finds column 0 first and column 2 next.
  for (int C = 0; C < 16; ++C)
    S += C == 1 ? "0 0 0 0 0 0 1 1\n" : "0 0 0 0 0 0 0 1\n";
  return S;
}

struct TCheckCase {
  const char* Name;
  std::function<void(const TTempDir&)> Break; // spoils the good folder
  // Warnings leave the exit status at 0; a row that expects an error line expects 1.
  int Status;
  // The whole standard output, compared exactly: the order of the findings and the last newline
  // count, and an empty string means that the check must stay silent.
  std::string Out;
  // Last and with a default, so that only the rows on a Tiled map need to name their level.
  const char* Level = "level.map";
};

// The numbers in the messages follow from GoodLevel. For the level cut short, 8 + 20 * 8 keeps 168
// characters: 6 of header, four lines of 22 and three of 23 make 163, and the last 5 are two more
// values, so 7 * 8 + 2 = 58 values are left and column 7, row 2 is the first one missing.
const TCheckCase Cases[] = {
    {"the good folder", [](const TTempDir&) {}, 0, ""},
    {"a used picture missing",
     [](const TTempDir& D) { std::filesystem::remove(D / "Data/Cloud.bmp"); }, 0,
     "warning: Data/Cloud.bmp is missing: the 1 cell of slot 2 draws nothing\n"},
    {"an unused picture missing",
     [](const TTempDir& D) {
       std::filesystem::remove(D / "Data/Finish.bmp");
       // Slot 3 stands in one cell only, column 3, row 6. With -1 there, nothing uses Finish.bmp
       // and its absence must not be reported.
       std::string L = GoodLevel();
       D.Write("level.map", L.replace(L.find(" 3 1\n"), 5, " -1 1\n"));
     },
     0, ""},
    {"a picture that is no BMP", [](const TTempDir& D) { D.Write("Data/Plat.bmp", "GIF89a"); }, 1,
     "error: Data/Plat.bmp cannot be read: Stream read error (the game stops loading "
     "it)\n"},
    {"a level cut short",
     [](const TTempDir& D) { D.Write("level.map", GoodLevel().substr(0, 8 + 20 * 8)); }, 0,
     "warning: the level file ends early: it holds 58 of 128 picture values; from column 7, row 2 "
     "of the picture layer on, the game reads 0\n"
     "warning: no solid cell in column 0 (rows 0 to 7) under the hero's start: it falls through "
     "the screen for ever\n"
     "warning: 8 platform pictures with no solid block under them (the hero walks through): "
     "column 0, row 7; column 1, row 6; column 1, row 7; column 2, row 7; column 3, row 7; column "
     "4, row 7; column 5, row 7; column 6, row 7\n"},
    {"the block layer on the last picture line",
     [](const TTempDir& D) {
       std::string L = GoodLevel();
       std::string::size_type Blocks = L.find("0 0 0 0 0 0 0 1\n");
       // The newline before the blocks becomes a space, so column 0's block values trail the last
       // picture line and are lost. Each later block line then lands one column too far left:
       // column 1 gets column 2's free row 6, and column 15 gets nothing, hence 120 values and
       // those two platforms.
       D.Write("level.map", L.substr(0, Blocks - 1) + " " + L.substr(Blocks));
     },
     0,
     "warning: the level file ends early: it holds 120 of 128 block values; from column 15, row 0 "
     "of the block layer on, the game reads 0\n"
     "warning: 2 platform pictures with no solid block under them (the hero walks through): "
     "column 1, row 6; column 15, row 7\n"},
    {"values naming no slot",
     [](const TTempDir& D) {
       std::string L = GoodLevel();
       // The first replacement sets column 0, rows 0 and 1, to 7 and 9. The second search runs on
       // the changed text and finds the last three -1 in a row, rows 4 to 6 of column 15, so 7 is
       // counted twice.
       D.Write("level.map",
               L.replace(L.find("-1 -1"), 5, "7 9").replace(L.rfind("-1 -1 -1"), 8, "7 -1 -1"));
     },
     0,
     "warning: picture value 7 names no slot (2 cells, the first at column 0, row 0); it draws "
     "nothing\n"
     "warning: picture value 9 names no slot (1 cell, the first at column 0, row 1); it draws "
     "nothing\n"},
    {"20 columns",
     [](const TTempDir& D) {
       std::string L = GoodLevel();
       L.replace(0, 2, "20");
       std::string::size_type Blocks = L.find("0 0 0 0 0 0 0 1\n");
       std::string Extra;
       for (int I = 0; I < 4; ++I)
         Extra += "-1 -1 -1 -1 -1 -1 -1 1\n";
       // All picture columns come before the first block column, so the four new picture lines go
       // in here while their block lines go at the end.
       L.insert(Blocks, Extra);
       for (int I = 0; I < 4; ++I)
         L += "0 0 0 0 0 0 0 1\n";
       D.Write("level.map", L);
     },
     0,
     "warning: the level is 20 columns wide, not a multiple of 16: on its last screen the view "
     "runs past the end (white, nothing solid)\n"},
    {"nothing solid under the start",
     [](const TTempDir& D) {
       std::string L = GoodLevel();
       std::string::size_type Blocks = L.find("0 0 0 0 0 0 0 1\n");
       // The first match is column 0, and both lines are 16 characters long. Its platform picture
       // in row 7 loses its block too, hence the second warning.
       D.Write("level.map", L.replace(Blocks, 16, "0 0 0 0 0 0 0 0\n"));
     },
     0,
     "warning: no solid cell in column 0 (rows 0 to 7) under the hero's start: it falls through "
     "the screen for ever\n"
     "warning: 1 platform picture with no solid block under it (the hero walks through): column "
     "0, row 7\n"},
    {"platform pictures over free cells",
     [](const TTempDir& D) {
       std::string L = GoodLevel();
       // The first line with seven -1 is column 4, since columns 0 to 3 hold a slot in row 6. Rows
       // 0 and 3 become platforms over free cells.
       L.replace(L.find("-1 -1 -1 -1 -1 -1 -1 1\n"), 23, "1 -1 -1 1 -1 -1 -1 1\n");
       D.Write("level.map", L);
     },
     0,
     "warning: 2 platform pictures with no solid block under them (the hero walks through): "
     "column 4, row 0; column 4, row 3\n"},
    {"solid cells with no picture, slot 4 and a value naming no slot",
     [](const TTempDir& D) {
       std::string L = GoodLevel();
       // Value 4 must pass without a warning, while 300 names no slot. Its cell in row 7 is solid,
       // so it also counts as an invisible wall.
       L.replace(L.find("-1 -1 -1 -1 -1 -1 -1 1\n"), 23, "4 -1 -1 -1 -1 -1 -1 300\n");
       std::string::size_type Col2 = L.find("0 0 0 0 0 0 0 1\n", L.find("0 0 0 0 0 0 1 1\n"));
       // Col2 is the start of column 2's line; three block lines of 16 characters further on is
       // column 5.
       L.replace(Col2 + 3 * 16, 16, "1 1 0 0 0 0 0 1\n"); // column 5
       D.Write("level.map", L);
     },
     0,
     "warning: picture value 300 names no slot (1 cell, the first at column 4, row 7); it draws "
     "nothing\n"
     "warning: 3 solid cells with no picture (an invisible wall): column 4, row 7; column 5, row "
     "0; column 5, row 1\n"},
    {"a short hero strip",
     [](const TTempDir& D) { D.Write("Data/MainHeroJump2.bmp", Bmp24(Filled(200, 25, Key))); }, 0,
     "warning: Data/MainHeroJump2.bmp is 200 x 25 pixels; its 9 frames need 225 x 25 (what is "
     "missing shows white)\n"},
    {"a missing hero strip",
     [](const TTempDir& D) { std::filesystem::remove(D / "Data/MainHeroStep1.bmp"); }, 0,
     "warning: Data/MainHeroStep1.bmp is missing: the hero is not drawn while walking left\n"},
    {"an antialiased tree",
     [](const TTempDir& D) {
       TPixelRows Tree = Filled(50, 50, Key);
       // A green square of 30 x 30 with its left column and top row nearly in the key colour: 30 +
       // 30 - 1 for the shared corner gives the 59 pixels expected.
       for (int Y = 10; Y < 40; ++Y)
         for (int X = 10; X < 40; ++X)
           Tree[Y][X] = X == 10 || Y == 10 ? RGBColor(230, 40, 220) : RGBColor(0, 160, 0);
       D.Write("Data/Tree.bmp", Bmp24(Tree));
     },
     0,
     "warning: Data/Tree.bmp: 59 pixels next to the key colour ff00ff are nearly that colour (an "
     "antialiased edge shows as a coloured rim)\n"},
    {"a level that cannot be read",
     [](const TTempDir& D) { D.Write("level.map", "16\n8\n\nabc\n"); }, 1,
     "error: the level cannot be read: 106: Invalid numeric input\n"},
    {"a Tiled map with an object layer",
     [](const TTempDir& D) {
       // One row of 16 solid cells and no pictures: the list of cells stops after ten and counts
       // the other 6.
       D.Write(
           "level.tmx",
           "<map orientation=\"orthogonal\" width=\"16\" height=\"1\" tilewidth=\"50\" "
           "tileheight=\"50\"><tileset firstgid=\"1\" name=\"solid\"><tile id=\"0\"><properties>"
           "<property name=\"value\" value=\"1\"/></properties></tile></tileset>"
           "<layer name=\"pictures\"><data encoding=\"csv\">0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"
           "</data></layer><layer name=\"blocks\"><data encoding=\"csv\">"
           "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1</data></layer><objectgroup name=\"spawn\"/></map>");
     },
     0,
     "warning: ignored object layer \"spawn\" (the game reads only the tile layers \"pictures\" "
     "and \"blocks\")\n"
     "warning: 16 solid cells with no picture (an invisible wall): column 0, row 0; column 1, row "
     "0; column 2, row 0; column 3, row 0; column 4, row 0; column 5, row 0; column 6, row 0; "
     "column 7, row 0; column 8, row 0; column 9, row 0; and 6 more\n",
     "level.tmx"},
    {"a Tiled map the game cannot take",
     [](const TTempDir& D) { D.Write("level.tmx", "<map orientation=\"staggered\"/>"); }, 1,
     "error: the level cannot be read: the map is staggered; the game's levels are orthogonal\n",
     "level.tmx"},
};

// Out with the picture names spelt as the system spells them: "Data\Tree.bmp"
// on Windows.
std::string SystemSpelling(std::string Out) {
#ifdef _WIN32
  for (std::size_t At = 0; (At = Out.find("Data/", At)) != std::string::npos; At += 5)
    Out[At + 4] = '\\';
#endif
  return Out;
}

// True for a case whose level is a Tiled map.
[[maybe_unused]] bool IsTiled(const TCheckCase& Case) {
  return std::string(Case.Level).ends_with(".tmx") || std::string(Case.Level).ends_with(".tmj");
}

// Each case gets its own folder: the real pictures and the good level go in first, then Break
// spoils them, then the program runs. Break must come last, since most cases overwrite or remove
// what was just put there.
TEST(LevelCheck, FindsWhatEachBrokenFolderHides) {
  TNodeRows Tiled(NodeLacks::TiledMaps);
  for (const TCheckCase& Case : Cases) {
    if (Tiled.LeaveOut(std::string_view(Case.Level).ends_with(".tmx")))
      continue;
#ifdef _WIN32
    if (std::string_view(Case.Level).ends_with(".tmx")) {
      std::printf("not on Windows: \"%s\": the Windows tilewalk-level reads no XML maps\n",
                  Case.Name);
      continue;
    }
#endif
    TTempDir Dir;
    std::filesystem::copy(DataSource + "/Data", Dir.Path / "Data",
                          std::filesystem::copy_options::recursive);
    Dir.Write("level.map", GoodLevel());
    Case.Break(Dir);
    TCommandRun Run = RunCommand(ShellLine({Program, Dir / Case.Level, "--check"}), Dir);
    EXPECT_EQ(Run.Status, Case.Status) << Case.Name;
    EXPECT_EQ(Run.Out, SystemSpelling(Case.Out)) << Case.Name;
    // Errors are expected on standard output with the warnings, so even a case with status 1 must
    // leave this empty.
    EXPECT_EQ(Run.Err, "") << Case.Name;
  }
}

TEST(LevelCheck, TheBundledFolderIsClean) {
  TCommandRun Run =
      RunCommand(ShellLine({Program, DataSource + "/MainMap.map", "--check"}), TTempDir());
  EXPECT_EQ(Run.Status, 0);
  EXPECT_EQ(Run.Out, "");
}

TEST(LevelCheck, WritesNothingElse) {
  TTempDir Dir;
  Dir.Write("level.map", GoodLevel());
  TCommandRun Run =
      RunCommand(ShellLine({Program, Dir / "level.map", "--check", "--to-map", "x.map"}), Dir);
  // A status that no row of the table expects: --check together with --to-map is refused, and the
  // output file must not appear.
  EXPECT_EQ(Run.Status, 2);
  EXPECT_FALSE(std::filesystem::exists(Dir / "x.map"));
}

} // namespace
