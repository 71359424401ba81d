// SPDX-License-Identifier: Zlib
// The Tiled round trip through the real Tiled 1.8 tools, headless: our
// export read by Tiled and saved again (JSON, then TMX, also with Tiled's
// own zlib and gzip) imports to the level we started from, and
// tmxrasterizer's drawing of the export is our level picture, pixel for pixel.
#include "app/levels/tiled.h"
#include "tests/test_files.h"
#include "tests/tiled_encode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

const std::string Program = std::string(TILEWALK_OUT) + "/tilewalk-level";
const std::string DataSource = TILEWALK_DATA_SRC; // data/ in the source tree

std::string Q(const std::string& S) {
  return "'" + S + "'";
}

// Runs one of Tiled's programs headless, bounded, in Dir.
TCommandRun RunTiled(const TTempDir& Dir, const std::string& Args) {
  std::filesystem::create_directories(Dir.Path / "xdg");
  std::filesystem::permissions(Dir.Path / "xdg", std::filesystem::perms::owner_all);
  return RunCommand("cd " + Q(Dir.Path.string()) +
                        " && env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=" + Q(Dir / "xdg") +
                        " timeout 300 " + Args,
                    Dir);
}

TCommandRun RunTool(const TTempDir& Dir, const std::string& Args) {
  return RunCommand("cd " + Q(Dir.Path.string()) + " && " + Q(Program) + " " + Args, Dir);
}

// A Cols x Rows level file, cell (C, R) holding Pic(C, R) and Block(C, R).
std::string LevelText(int Cols, int Rows, const std::function<int(int, int)>& Pic,
                      const std::function<int(int, int)>& Block) {
  std::string S = std::to_string(Cols) + "\n" + std::to_string(Rows) + "\n\n";
  for (const auto* F : {&Pic, &Block})
    for (int C = 0; C < Cols; ++C) {
      for (int R = 0; R < Rows; ++R)
        S += std::to_string((*F)(C, R)) + " ";
      S += "\n";
    }
  return S;
}

struct TLevel {
  const char* Name;
  std::string Text;
};

std::vector<TLevel> Levels() {
  return {
      {"the bundled level", ReadFile(DataSource + "/MainMap.map")},
      {"all empty", LevelText(
                        16, 8, [](int, int) { return -1; }, [](int, int) { return 0; })},
      {"every slot",
       LevelText(
           16, 8, [](int C, int R) { return (C + R) % 6 - 1; }, [](int, int R) { return R == 7; })},
      {"block values 0, 1 and others",
       LevelText(
           32, 8, [](int, int) { return -1; },
           [](int C, int R) { return std::vector<int>{0, 1, 2, -1, 32767, -32768}[(C + R) % 6]; })},
      {"picture values naming no slot", LevelText(
                                            16, 9,
                                            [](int C, int R) {
                                              return std::vector<int>{
                                                  5, -2, 300, -32768, 32767, 4, 0}[(C * 3 + R) % 7];
                                            },
                                            [](int C, int) { return C % 2; })},
      {"256 x 256", LevelText(
                        256, 256, [](int C, int R) { return (C * 7 + R * 3) % 8 - 2; },
                        [](int C, int R) { return (C + R) % 3; })},
  };
}

// A folder with Level as level.map and the bundled pictures in Data/.
void WriteLevelFolder(const TTempDir& Dir, const std::string& Level) {
  Dir.Write("level.map", Level);
  std::filesystem::copy(DataSource + "/Data", Dir.Path / "Data",
                        std::filesystem::copy_options::recursive);
}

TEST(RealTiled, TiledSavesOurMapsAsTheSameLevel) {
  for (const TLevel& L : Levels()) {
    TTempDir Dir;
    WriteLevelFolder(Dir, L.Text);
    TCommandRun Want = RunTool(Dir, "level.map --to-tiled level.tmx");
    ASSERT_EQ(Want.Status, 0) << L.Name << ": " << Want.Err;
    TCommandRun Json = RunTiled(Dir, "tiled --export-map json level.tmx level.tmj");
    ASSERT_EQ(Json.Status, 0) << L.Name << ": tiled: " << Json.Err;
    TCommandRun FromJson = RunTool(Dir, "level.tmj");
    EXPECT_EQ(FromJson.Status, 0) << L.Name << ": " << FromJson.Err;
    EXPECT_EQ(FromJson.Out, Want.Out) << L.Name << " (Tiled's JSON)";
    TCommandRun Tmx = RunTiled(Dir, "tiled --export-map tmx level.tmj tiled.tmx");
    ASSERT_EQ(Tmx.Status, 0) << L.Name << ": tiled: " << Tmx.Err;
    TCommandRun FromTmx = RunTool(Dir, "tiled.tmx --to-map again.map");
    EXPECT_EQ(FromTmx.Status, 0) << L.Name << ": " << FromTmx.Err;
    EXPECT_EQ(FromTmx.Out, Want.Out) << L.Name << " (Tiled's TMX)";
    EXPECT_EQ(RunTool(Dir, "again.map").Out, Want.Out) << L.Name << " (--to-map)";
  }
}

// Tiled's other ways of saving the tilesets: in the map itself, or as JSON.
TEST(RealTiled, TiledsEmbeddedAndJsonTilesetsImport) {
  TTempDir Dir;
  WriteLevelFolder(Dir, Levels()[4].Text);
  TCommandRun Want = RunTool(Dir, "level.map --to-tiled level.tmx");
  ASSERT_EQ(Want.Status, 0) << Want.Err;
  const char* Saves[][2] = {
      {"tiled --embed-tilesets --export-map json level.tmx embedded.tmj", "embedded.tmj"},
      {"tiled --embed-tilesets --export-map tmx level.tmx embedded.tmx", "embedded.tmx"},
      {"tiled --export-tileset json tilewalk.tsx tilewalk.tsj", nullptr},
  };
  for (const auto& [Command, Out] : Saves) {
    TCommandRun Save = RunTiled(Dir, Command);
    ASSERT_EQ(Save.Status, 0) << Command << ": " << Save.Err;
    if (!Out)
      continue;
    TCommandRun Back = RunTool(Dir, Out);
    EXPECT_EQ(Back.Status, 0) << Out << ": " << Back.Err;
    EXPECT_EQ(Back.Out, Want.Out) << Out;
  }
  std::string Tmx = ReadFile(Dir / "level.tmx");
  Dir.Write("json-tileset.tmx", Tmx.replace(Tmx.find("tilewalk.tsx"), 12, "tilewalk.tsj"));
  TCommandRun Back = RunTool(Dir, "json-tileset.tmx");
  EXPECT_EQ(Back.Status, 0) << Back.Err;
  EXPECT_EQ(Back.Out, Want.Out) << "a JSON tileset";
}

// The global ids of a CSV <data> element's text.
std::vector<std::uint32_t> CsvIds(const std::string& Csv) {
  std::vector<std::uint32_t> Ids;
  std::string Item;
  for (char Ch : Csv + ",") {
    if (Ch >= '0' && Ch <= '9') {
      Item += Ch;
    } else if (Ch == ',') {
      Ids.push_back(std::uint32_t(std::stoul(Item)));
      Item.clear();
    }
  }
  return Ids;
}

// Tmx with every CSV layer stored as base64 with Compression instead.
std::string Recoded(std::string Tmx, const std::string& Compression) {
  const std::string Open = "<data encoding=\"csv\">", Close = "</data>";
  for (std::string::size_type At; (At = Tmx.find(Open)) != std::string::npos;) {
    std::string::size_type End = Tmx.find(Close, At);
    std::string Raw = LittleEndian(CsvIds(Tmx.substr(At + Open.size(), End - At - Open.size())));
    Raw = Deflate(Raw, Compression == "gzip" ? 31 : 15);
    Tmx.replace(At, End - At,
                "<data encoding=\"base64\" compression=\"" + Compression + "\">" + Base64(Raw));
  }
  return Tmx;
}

TEST(RealTiled, TiledsOwnCompressedLayersImport) {
  for (const std::string Compression : {"zlib", "gzip"}) {
    TTempDir Dir;
    WriteLevelFolder(Dir, Levels()[2].Text);
    TCommandRun Want = RunTool(Dir, "level.map --to-tiled level.tmx");
    ASSERT_EQ(Want.Status, 0) << Want.Err;
    Dir.Write("packed.tmx", Recoded(ReadFile(Dir / "level.tmx"), Compression));
    // Tiled keeps the layer format it read, so what it writes is its own base64 + zlib or gzip.
    for (const std::string Format : {"tmx", "json"}) {
      std::string Out = "tiled-" + Compression + "." + (Format == "tmx" ? "tmx" : "tmj");
      TCommandRun Export = RunTiled(Dir, "tiled --export-map " + Format + " packed.tmx " + Out);
      ASSERT_EQ(Export.Status, 0) << Export.Err;
      std::string Written = ReadFile(Dir / Out);
      EXPECT_NE(Written.find(Format == "tmx" ? "compression=\"" + Compression + "\""
                                             : "\"compression\":\"" + Compression + "\""),
                std::string::npos)
          << Out << ":\n"
          << Written.substr(0, 2000);
      TCommandRun Back = RunTool(Dir, Out);
      EXPECT_EQ(Back.Status, 0) << Out << ": " << Back.Err;
      EXPECT_EQ(Back.Out, Want.Out) << Out;
    }
  }
}

// ---- Tiled's drawing against ours ------------------------------------------------

// A binary PPM (P6, 8 bits) as colours, rows top to bottom; empty when it is none.
std::vector<TColor> ReadPpm(const std::string& Bytes, int& W, int& H) {
  W = H = 0;
  int Max = 0;
  std::size_t At = 0;
  if (std::sscanf(Bytes.c_str(), "P6 %d %d %d%zn", &W, &H, &Max, &At) != 3 || Max != 255)
    return {};
  ++At; // the one white-space byte before the pixels
  std::vector<TColor> P;
  if (Bytes.size() < At + std::size_t(W) * std::size_t(H) * 3)
    return {};
  for (std::size_t I = 0; I < std::size_t(W) * std::size_t(H); ++I)
    P.push_back(RGBColor(std::uint8_t(Bytes[At + 3 * I]), std::uint8_t(Bytes[At + 3 * I + 1]),
                         std::uint8_t(Bytes[At + 3 * I + 2])));
  return P;
}

// Draws Map with tmxrasterizer (blocks hidden) and compares it with Mine;
// the count of pixels that differ, the first few of them reported.
int CompareDrawings(const TTempDir& Dir, const std::string& Map, const TBitmap& Mine,
                    const std::string& Name) {
  int Wrong = 0;
  TCommandRun Raster =
      RunTiled(Dir, "tmxrasterizer --no-smoothing --hide-layer blocks " + Map + " tiled.png");
  // Tiled leaves the empty cells clear; the game's background is white.
  TCommandRun Flat = RunTiled(
      Dir, "convert tiled.png -background white -alpha remove -alpha off -depth 8 ppm:tiled.ppm");
  int W = 0, H = 0;
  std::vector<TColor> Theirs = ReadPpm(ReadFile(Dir / "tiled.ppm"), W, H);
  if (Raster.Status != 0 || Flat.Status != 0 || W != Mine.Width() || H != Mine.Height()) {
    ADD_FAILURE() << Name << ": tmxrasterizer " << Raster.Status << " " << Raster.Err
                  << ", convert " << Flat.Status << " " << Flat.Err << ", " << W << " x " << H
                  << " against our " << Mine.Width() << " x " << Mine.Height();
    return 1;
  }
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      TColor A = Mine.Canvas.Pixel(X, Y), B = Theirs[std::size_t(Y * W + X)];
      if (A != B && Wrong++ < 5)
        ADD_FAILURE() << Name << ": pixel (" << X << ", " << Y << ") ours " << std::hex << A
                      << ", Tiled's " << B;
    }
  return Wrong;
}

struct TDrawCase {
  const char* Name;
  std::string Level;
  std::function<void(const TTempDir&)> Pictures; // changes to the bundled ones
};

TEST(RealTiled, TiledDrawsOurMapAsOurLevelPicture) {
  // A tree taller than its cell, alone, hangs from the cell's top edge in both.
  auto TallTree = [](const TTempDir& Dir) {
    TPixelRows Tree = Filled(50, 70, RGBColor(20, 120, 20));
    for (int Y = 0; Y < 70; ++Y)
      for (int X = 0; X < 50; ++X)
        if ((X - 25) * (X - 25) + (Y - 30) * (Y - 30) > 400)
          Tree[Y][X] = RGBColor(255, 0, 255);
    Dir.Write("Data/Tree.bmp", Bmp24(Tree));
  };
  const TDrawCase Cases[] = {
      {"the bundled level", ReadFile(DataSource + "/MainMap.map"), nullptr},
      {"every slot", Levels()[2].Text, nullptr},
      {"picture values naming no slot", Levels()[4].Text, nullptr},
      {"a tall tree",
       LevelText(
           16, 8, [](int C, int R) { return C == 3 && R == 2 ? 0 : -1; },
           [](int, int) { return 0; }),
       TallTree},
  };
  for (const TDrawCase& Case : Cases) {
    TTempDir Dir;
    WriteLevelFolder(Dir, Case.Level);
    if (Case.Pictures)
      Case.Pictures(Dir);
    TCommandRun Ours = RunTool(Dir, "level.map --picture ours.bmp --to-tiled level.tmx");
    ASSERT_EQ(Ours.Status, 0) << Case.Name << ": " << Ours.Err;
    TBitmap Mine;
    Mine.LoadFromFile(Dir / "ours.bmp");
    // The export names keyed copies of the pictures (Tiled 1.8 ignores
    // "trans" on a tile of an image collection), so Tiled draws exactly our
    // picture.
    EXPECT_EQ(CompareDrawings(Dir, "level.tmx", Mine, Case.Name), 0) << Case.Name;
    // And again after a picture changed, with no step between but the export.
    TPixelRows Cloud = Filled(50, 50, RGBColor(0, 0, 255));
    Cloud[10][10] = Cloud[1][1] = RGBColor(255, 255, 0);
    Dir.Write("Data/Cloud.bmp", Bmp24(Cloud));
    Ours = RunTool(Dir, "level.map --picture ours.bmp --to-tiled level.tmx");
    ASSERT_EQ(Ours.Status, 0) << Case.Name << ": " << Ours.Err;
    Mine.LoadFromFile(Dir / "ours.bmp");
    EXPECT_EQ(CompareDrawings(Dir, "level.tmx", Mine, std::string(Case.Name) + ", a new cloud"), 0)
        << Case.Name << ", a new cloud";
  }
}

// ---- Playing from Tiled ----------------------------------------------------------

// Tiled itself on a virtual screen, with the exported project and map open
// as a level maker has them: F5 saves the map and runs "tilewalk" on it (a
// stand-in here that notes where and on what it ran).
TEST(RealTiled, F5InTiledRunsTilewalkOnTheMap) {
  for (const char* Tool : {"xvfb-run", "xdotool"})
    if (std::system(("command -v " + std::string(Tool) + " >/dev/null").c_str()) != 0)
      GTEST_SKIP() << Tool << " is missing (Debian's xvfb and xdotool)";
  TTempDir Dir;
  WriteLevelFolder(Dir, Levels()[2].Text);
  TCommandRun Export = RunTool(Dir, "level.map --to-tiled level.tmx");
  ASSERT_EQ(Export.Status, 0) << Export.Err;
  Dir.Write("bin/tilewalk", "#!/bin/sh\necho \"$PWD\" \"$@\" >\"$PLAYED\"\n");
  std::filesystem::permissions(Dir.Path / "bin/tilewalk", std::filesystem::perms::owner_all);
  // The session Tiled keeps after Project > Open Project... and opening the map.
  Dir.Write("home/.config/mapeditor.org/tiled.conf",
            "[Project]\nLastSession=" + (Dir / "tilewalk.tiled-session") + "\n");
  Dir.Write("tilewalk.tiled-session",
            R"({"activeFile": "level.tmx", "openFiles": ["level.tmx"],
                "project": "tilewalk.tiled-project"})");
  // Presses F5 (after a click on the empty layer list, for the focus) until
  // the stand-in has run, for at most a minute.
  Dir.Write("press.sh", "tiled >tiled.log 2>&1 & pid=$!\n"
                        "for i in $(seq 60); do sleep 1; [ -s \"$PLAYED\" ] && break\n"
                        "  xdotool mousemove 1100 250 click 1 key F5 2>/dev/null; done\n"
                        "kill $pid\n");
  std::filesystem::create_directories(Dir.Path / "xdg");
  std::filesystem::permissions(Dir.Path / "xdg", std::filesystem::perms::owner_all);
  TCommandRun Run = RunCommand(
      "cd " + Q(Dir.Path.string()) + " && env PATH=" + Q(Dir / "bin") +
          ":\"$PATH\" PLAYED=" + Q(Dir / "played") + " HOME=" + Q(Dir / "home") +
          " XDG_CONFIG_HOME=" + Q(Dir / "home/.config") + " XDG_RUNTIME_DIR=" + Q(Dir / "xdg") +
          " timeout 120 xvfb-run -a -s '-screen 0 1280x800x24' sh press.sh",
      Dir);
  EXPECT_EQ(ReadFile(Dir / "played"), Dir.Path.string() + " " + (Dir / "level.tmx") + "\n")
      << Run.Err << ReadFile(Dir / "tiled.log");
}

} // namespace
