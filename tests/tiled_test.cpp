// SPDX-License-Identifier: Zlib
// Levels as Tiled maps: the export read back by the import, every encoding
// Tiled saves, the maps the game cannot take, and the tool's options.
#include "app/levels/tiled.h"
#include "fuzz/tiled_input.h"
#include "tests/test_files.h"
#include "tests/tiled_encode.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks the conversion between the game's levels and Tiled maps, partly by calling the library
// and partly by running the level tool as a command. The first tests export levels and read them
// back. The middle ones build small 16 x 2 maps as text from the same two lists of tile ids,
// encode or damage them, and pass them to the importer, which must give one known level or an
// error with a known text. The later ones put maps and their tilesets on disk, run the tool and
// compare its exit status, output and error lines. The last one feeds stored fuzzer inputs to the
// importer.
const std::string Program = std::string(TILEWALK_OUT) + "/tilewalk-level";

// A Cols x Rows level whose cell (C, R) holds Pic(C, R) and Block(C, R).
TMap MakeLevel(int Cols, int Rows, int (*Pic)(int, int), int (*Block)(int, int)) {
  TMap M;
  // Sizes both layers, so it has to come before the cells are written.
  InitMap(M, Cols, Rows);
  // The layers are indexed column first, then row, here and in the expected levels further down.
  for (int C = 0; C < Cols; ++C)
    for (int R = 0; R < Rows; ++R) {
      // The layers hold 16-bit values, so a callback has to stay within -32768 to 32767 for the
      // level to hold what it returned.
      M.Pics[C][R] = std::int16_t(Pic(C, R));
      M.Blocks[C][R] = std::int16_t(Block(C, R));
    }
  return M;
}

struct TLevelCase {
  const char* Name;
  TMap Level;
};

// The formulas are chosen to spread values over the cells: (C + R) % 6 - 1 runs from -1, an empty
// cell, through slots 0 to 4, and (C * 7 + R) % 9 - 2 runs from -2 to 6. The 256 x 256 case is the
// largest size the importer accepts.
std::vector<TLevelCase> LevelCases() {
  return {
      {"all empty and free", MakeLevel(
                                 16, 8, [](int, int) { return -1; }, [](int, int) { return 0; })},
      {"every slot, solid ground", MakeLevel(
                                       16, 8, [](int C, int R) { return (C + R) % 6 - 1; },
                                       [](int, int R) { return R == 7 ? 1 : 0; })},
      {"values naming no slot and odd block values",
       MakeLevel(
           32, 9,
           [](int C, int R) {
             // Mixes the ends of the 16-bit range with numbers just outside slots 0 to 4; 0 and -1
             // are the ordinary ones among them. As 3 and 8 share no factor, eight neighbouring
             // cells of a row take all eight values: columns 0, 1 and 2 of row 0 pick entries 0, 3
             // and 6.
             const int V[] = {-32768, -2, 5, 7, 300, 32767, 0, -1};
             return V[(C * 3 + R) % 8];
           },
           [](int C, int R) {
             // 65535 - 65536 is -1, the value that 65535 becomes in 16 bits. An export has to
             // carry such block values through unchanged, not just 0 and 1.
             const int V[] = {0, 1, 2, -1, 65535 - 65536, 32767, -32768};
             return V[(C + 2 * R) % 7];
           })},
      {"one row", MakeLevel(
                      16, 1, [](int C, int) { return C % 5; }, [](int C, int) { return C % 2; })},
      {"256 x 256", MakeLevel(
                        256, 256, [](int C, int R) { return (C * 7 + R) % 9 - 2; },
                        [](int C, int R) { return (C + R) % 3; })},
  };
}

void ExpectSameLevel(const TMap& Got, const TMap& Want, const std::string& Name) {
  EXPECT_EQ(Got.LastCol, Want.LastCol) << Name;
  EXPECT_EQ(Got.LastRow, Want.LastRow) << Name;
  // Compared as whole layers with EXPECT_TRUE, so a difference prints one short line and not up to
  // 65536 cells.
  EXPECT_TRUE(Got.Pics == Want.Pics) << Name << ": picture layer differs";
  EXPECT_TRUE(Got.Blocks == Want.Blocks) << Name << ": block layer differs";
}

TEST(Tiled, ExportReadsBackToTheSameLevel) {
  for (const TLevelCase& Case : LevelCases()) {
    TTempDir Dir;
    // The folder has no Data folder, so the round trip also covers an export whose slot pictures
    // are missing.
    WriteTiledMap(Case.Level, Dir / "level.tmx");
    TMap Back;
    std::vector<std::string> Warnings;
    LoadTiledMap(Back, Dir / "level.tmx", Warnings);
    // Both comparisons use the original level, so a loss in the first conversion can't hide behind
    // a second one that repeats it.
    ExpectSameLevel(Back, Case.Level, Case.Name);
    EXPECT_TRUE(Warnings.empty()) << Case.Name;
    // And the game's own format, as --to-map writes it.
    WriteLevelFile(Back, Dir / "level.map");
    // Read with the game's own loader, which shows that the written file is one the game accepts.
    TMap Game;
    LoadMap(Game, Dir / "level.map");
    ExpectSameLevel(Game, Case.Level, std::string(Case.Name) + " (.map)");
  }
}

TEST(Tiled, ExportNamesKeyedPngCopiesOfTheKeyedSlots) {
  TTempDir Dir;
  // Ten pixels taller than a cell. Tiled stands a tile's picture on the bottom of its cell, so the
  // export must move it down by 60 - 50 = 10 to hang it from the top.
  TPixelRows Tree = Filled(50, 60, RGBColor(1, 2, 3));
  Tree[1][1] = RGBColor(0x12, 0x34, 0x56);
  Dir.Write("Data/Tree.bmp", Bmp24(Tree));
  Dir.Write("Data/Plat.bmp", Bmp24(Filled(50, 50, RGBColor(9, 9, 9))));
  const TMap Level = MakeLevel(
      16, 8, [](int, int) { return 0; }, [](int, int) { return 0; });
  WriteTiledMap(Level, Dir / "level.tmx");
  // The tileset is checked as text, so the order of the attributes and the spaces between them
  // count in the searches below.
  std::string Tsx = ReadFile(Dir / "tilewalk.tsx");
  EXPECT_NE(Tsx.find("<image width=\"50\" height=\"60\" source=\"tilewalk-tree.png\" />"),
            std::string::npos)
      << Tsx;
  // Kept to compare with the copy that the second export makes.
  std::string Png = ReadFile(Dir / "tilewalk-tree.png");
  // These eight bytes are the signature that opens a PNG file, so the copy is a real PNG and not a
  // renamed BMP.
  EXPECT_EQ(Png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // The platform is drawn opaque, so it is named as it is; the missing cloud is still named.
  EXPECT_NE(Tsx.find("source=\"Data/Plat.bmp\" />"), std::string::npos) << Tsx;
  // Searched without a width or height, because there is no file to take a size from.
  EXPECT_NE(Tsx.find("<image source=\"Data/Cloud.bmp\""), std::string::npos) << Tsx;
  EXPECT_FALSE(std::filesystem::exists(Dir / "tilewalk-plat.png"));
  // A 60-pixel tree hangs from its cell's top edge as in the game.
  EXPECT_NE(Tsx.find("<tileoffset x=\"0\" y=\"10\""), std::string::npos) << Tsx;
  // Every export makes the copies anew from the pictures.
  Tree[20][20] = RGBColor(200, 0, 0);
  // Same name, one pixel changed: if the second export kept an existing copy, the PNG would still
  // equal the first one.
  Dir.Write("Data/Tree.bmp", Bmp24(Tree));
  WriteTiledMap(Level, Dir / "level.tmx");
  EXPECT_NE(ReadFile(Dir / "tilewalk-tree.png"), Png);
}

TEST(Tiled, ExportWritesATiledProjectWhoseF5PlaysTheMap) {
  TTempDir Dir;
  WriteTiledMap(MakeLevel(
                    16, 8, [](int, int) { return -1; }, [](int, int) { return 0; }),
                Dir / "level.tmx");
  // A file that is no valid JSON makes parse throw, which fails the test here.
  nlohmann::json Project = nlohmann::json::parse(ReadFile(Dir / TiledProjectFile));
  EXPECT_EQ(Project["folders"], nlohmann::json::array({"."}));
  // An ASSERT, because the next line takes element 0 and needs it to exist.
  ASSERT_EQ(Project["commands"].size(), 1u) << Project.dump(1);
  const nlohmann::json& Play = Project["commands"][0];
  EXPECT_EQ(Play["name"], "Play in tilewalk");
  EXPECT_EQ(Play["command"], "tilewalk");
  // Tiled puts the path of the open map in place of %mapfile when it runs the command.
  EXPECT_EQ(Play["arguments"], "%mapfile");
  EXPECT_EQ(Play["shortcut"], "F5");
  // With this set Tiled saves the map first, so the game plays what is on the screen and not the
  // last saved state.
  EXPECT_EQ(Play["saveBeforeExecute"], true);
  EXPECT_EQ(Play["enabled"], true);
}

TEST(Tiled, ABrokenSlotPictureFailsTheExportBeforeAnythingIsWritten) {
  TTempDir Dir;
  // Begins with the two letters of a BMP file but has no usable header, so the picture is found
  // and then fails to load. That differs from a missing picture, which an export accepts.
  Dir.Write("Data/Cloud.bmp", "BM broken");
  EXPECT_THROW(WriteTiledMap(MakeLevel(
                                 16, 8, [](int, int) { return 2; }, [](int, int) { return 0; }),
                             Dir / "level.tmx"),
               Exception);
  // The slot pictures have to be read before the map is created, or a failed export would leave a
  // map behind.
  EXPECT_FALSE(std::filesystem::exists(Dir / "level.tmx"));
}

// ---- Encodings -------------------------------------------------------------------

// The global ids of a 16 x 2 map: slots 0 to 4 and empty cells; blocks
// solid (gid 6) in row 1.
std::vector<std::uint32_t> PictureGids() {
  // Global ids count from 1 and 0 means no tile, so id I % 6 stands for slot I % 6 - 1: cell 0 is
  // empty, cell 1 has slot 0 and cell 5 has slot 4.
  std::vector<std::uint32_t> G;
  for (int I = 0; I < 32; ++I)
    G.push_back(std::uint32_t(I % 6));
  return G;
}
std::vector<std::uint32_t> BlockGids() {
  // Row 0 is cells 0 to 15 and stays empty; row 1 is cells 16 to 31. Id 6 is tile 0 of the solid
  // tileset, whose first id is 6.
  std::vector<std::uint32_t> G(32, 0);
  for (int I = 16; I < 32; ++I)
    G[I] = 6;
  return G;
}

// Five tiles with first id 1 in the maps take ids 1 to 5, so the solid tileset can start at 6.
// Adding a tile here would make the two ranges overlap and change what id 6 means.
const std::string Tsx = R"(<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="tilewalk" tilewidth="50" tileheight="50" tilecount="5" columns="0">
 <tile id="0"><image width="50" height="50" source="Data/Tree.bmp"/></tile>
 <tile id="1"><image width="50" height="50" source="Data/Plat.bmp"/></tile>
 <tile id="2"><image width="50" height="50" source="Data/Cloud.bmp"/></tile>
 <tile id="3"><image width="50" height="50" source="Data/Finish.bmp"/></tile>
 <tile id="4"><image width="50" height="50" source="tilewalk-empty.png"/></tile>
</tileset>
)";

// A block cell gets its number from the tile's "value" property, not from its id: id 6 is tile 0
// here, yet the level holds 1.
const std::string SolidTileset =
    R"(<tileset firstgid="6" name="solid" tilewidth="50" tileheight="50" tilecount="1" columns="0">
  <tile id="0"><properties><property name="value" type="int" value="1"/></properties>
   <image width="50" height="50" source="tilewalk-solid.bmp"/></tile>
 </tileset>)";

std::string Csv(const std::vector<std::uint32_t>& G) {
  std::string S;
  for (std::size_t I = 0; I < G.size(); ++I) {
    if (I > 0)
      S += ',';
    // A line break stands before each row of 16 and the comma before that break, so a reader has
    // to skip white space between the numbers.
    if (I % 16 == 0)
      S += '\n';
    S += std::to_string(G[I]);
  }
  return S + "\n";
}

// A TMX map with the two layers' <data> elements as given.
std::string Tmx(const std::string& PicData, const std::string& BlockData,
                const std::string& Extra = "", const std::string& MapAttrs = "") {
  // Many tests damage this text by replacing its first match, so the order matters: the map's own
  // width and height come before those of the layers, and the pictures layer comes before the
  // blocks layer.
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" width="16" height="2" tilewidth="50" tileheight="50" infinite="0" )" +
         MapAttrs + R"(>
 <tileset firstgid="1" source="tilewalk.tsx"/>
 )" + SolidTileset +
         "\n <layer id=\"1\" name=\"pictures\" width=\"16\" height=\"2\">" + PicData +
         "</layer>\n <layer id=\"2\" name=\"blocks\" width=\"16\" height=\"2\">" + BlockData +
         "</layer>\n" + Extra + "</map>\n";
}

std::string CsvData(const std::vector<std::uint32_t>& G) {
  return "<data encoding=\"csv\">" + Csv(G) + "</data>";
}

std::string Base64Data(const std::vector<std::uint32_t>& G, const std::string& Compression) {
  // The order is fixed by the format: ids to bytes, bytes compressed, then base64.
  std::string Raw = LittleEndian(G);
  if (Compression == "zlib")
    Raw = Deflate(Raw, 15);
  if (Compression == "gzip")
    Raw = Deflate(Raw, 31);
  // Plain base64 has no compression attribute at all. The JSON form below writes an empty string
  // instead, so both ways of saying "none" are covered.
  std::string Attr = Compression.empty() ? "" : " compression=\"" + Compression + "\"";
  // The line breaks and spaces around the text are part of the test; they are not base64 and have
  // to be skipped.
  return "<data encoding=\"base64\"" + Attr + ">\n   " + Base64(Raw) + "\n  </data>";
}

std::string XmlTilesData(const std::vector<std::uint32_t>& G) {
  std::string S = "<data>";
  // An empty cell is a tile element without a gid, which has to count as a cell, or the following
  // ones would move up by one.
  for (std::uint32_t V : G)
    S += V ? "<tile gid=\"" + std::to_string(V) + "\"/>" : "<tile/>";
  return S + "</data>";
}

// The same map in Tiled's JSON, the layers' data as given (a list or a
// string with its encoding and compression).
std::string Tmj(const std::string& PicData, const std::string& BlockData,
                const std::string& Extra = "") {
  // Carries the same sizes, first ids and layer names as the TMX text, so one expected level
  // serves both formats.
  return R"({"type":"map","orientation":"orthogonal","renderorder":"right-down","width":16,"height":2,
 "tilewidth":50,"tileheight":50,"infinite":false,
 "tilesets":[{"firstgid":1,"source":"tilewalk.tsx"},
  {"firstgid":6,"name":"solid","tilewidth":50,"tileheight":50,"tilecount":1,"columns":0,
   "tiles":[{"id":0,"image":"tilewalk-solid.bmp","imagewidth":50,"imageheight":50,
     "properties":[{"name":"value","type":"int","value":1}]}]}],
 "layers":[{"type":"tilelayer","name":"pictures","width":16,"height":2,)" +
         PicData + R"(},
  {"type":"tilelayer","name":"blocks","width":16,"height":2,)" +
         BlockData + "}" + Extra + "]}";
}

std::string JsonList(const std::vector<std::uint32_t>& G) {
  // Gives the key as well as the list, because the layer text takes its data fields as one piece.
  std::string S = "\"data\":[";
  for (std::size_t I = 0; I < G.size(); ++I) {
    if (I > 0)
      S += ',';
    S += std::to_string(G[I]);
  }
  return S + "]";
}

std::string JsonBase64(const std::vector<std::uint32_t>& G, const std::string& Compression) {
  std::string Raw = LittleEndian(G);
  if (Compression == "zlib")
    Raw = Deflate(Raw, 15);
  if (Compression == "gzip")
    Raw = Deflate(Raw, 31);
  return "\"encoding\":\"base64\",\"compression\":\"" + Compression + "\",\"data\":\"" +
         Base64(Raw) + "\"";
}

// Reads Text as a map whose only other file is tilewalk.tsx.
TMap Import(const std::string& Text, bool Json, std::vector<std::string>& Warnings) {
  TMap M;
  // The callback stands in for the disk. A name other than tilewalk.tsx gives nullopt, which the
  // importer reports as a tileset file that was not found.
  ReadTiledMap(
      M, Text, Json,
      [](const std::string& Name) -> std::optional<std::string> {
        if (Name == "tilewalk.tsx")
          return Tsx;
        return std::nullopt;
      },
      Warnings);
  return M;
}

struct TEncodingCase {
  const char* Name;
  std::string Map;
  bool Json;
};

TEST(Tiled, EveryEncodingReadsTheSameLevel) {
  const auto P = PictureGids(), B = BlockGids();
  const TEncodingCase Cases[] = {
      {"TMX, CSV", Tmx(CsvData(P), CsvData(B)), false},
      {"TMX, base64", Tmx(Base64Data(P, ""), Base64Data(B, "")), false},
      {"TMX, base64 + zlib", Tmx(Base64Data(P, "zlib"), Base64Data(B, "zlib")), false},
      {"TMX, base64 + gzip", Tmx(Base64Data(P, "gzip"), Base64Data(B, "gzip")), false},
      {"TMX, XML tiles", Tmx(XmlTilesData(P), XmlTilesData(B)), false},
      {"JSON, list", Tmj(JsonList(P), JsonList(B)), true},
      {"JSON, base64", Tmj(JsonBase64(P, ""), JsonBase64(B, "")), true},
      {"JSON, base64 + zlib", Tmj(JsonBase64(P, "zlib"), JsonBase64(B, "zlib")), true},
      {"JSON, base64 + gzip", Tmj(JsonBase64(P, "gzip"), JsonBase64(B, "gzip")), true},
  };
  // Built from the id lists and not by an import, so that a mistake common to all the encodings
  // can't pass.
  TMap Want;
  InitMap(Want, 16, 2);
  for (int I = 0; I < 32; ++I) {
    Want.Pics[I % 16][I / 16] = std::int16_t(P[I] == 0 ? -1 : int(P[I]) - 1);
    Want.Blocks[I % 16][I / 16] = std::int16_t(B[I] ? 1 : 0);
  }
  for (const TEncodingCase& Case : Cases) {
    std::vector<std::string> Warnings;
    // An exception is turned into a failure with the name of the encoding, and the other encodings
    // still run.
    try {
      ExpectSameLevel(Import(Case.Map, Case.Json, Warnings), Want, Case.Name);
    } catch (const std::exception& E) {
      ADD_FAILURE() << Case.Name << ": " << E.what();
    }
    EXPECT_TRUE(Warnings.empty()) << Case.Name;
  }
}

TEST(Tiled, LayersTheGameDoesNotReadAreLeftOutWithANote) {
  const auto P = PictureGids(), B = BlockGids();
  std::vector<std::string> Warnings;
  Import(Tmx(CsvData(P), CsvData(B),
             " <layer id=\"3\" name=\"sketch\" width=\"16\" height=\"2\">" + CsvData(P) +
                 "</layer>\n <objectgroup id=\"4\" name=\"spawns\"/>\n"),
         false, Warnings);
  // An ASSERT guards the indexes below. The notes come in the order of the layers in the file.
  ASSERT_EQ(Warnings.size(), 2u);
  EXPECT_NE(Warnings[0].find("ignored tile layer \"sketch\""), std::string::npos) << Warnings[0];
  EXPECT_NE(Warnings[1].find("ignored object layer \"spawns\""), std::string::npos) << Warnings[1];
  // Emptied so that the count below is that of the JSON map alone.
  Warnings.clear();
  Import(Tmj(JsonList(P), JsonList(B), R"(,{"type":"objectgroup","name":"spawns","objects":[]})"),
         true, Warnings);
  ASSERT_EQ(Warnings.size(), 1u);
  EXPECT_NE(Warnings[0].find("ignored object layer \"spawns\""), std::string::npos) << Warnings[0];
}

// ---- Maps the game cannot take ---------------------------------------------------

std::string Replaced(std::string S, const std::string& From, const std::string& To) {
  // Replaces the first match only and leaves the text as it is when there is none. A refusal case
  // whose text is not found would then load as a good map, which its test reports as a failure.
  std::string::size_type At = S.find(From);
  if (At != std::string::npos)
    S.replace(At, From.size(), To);
  return S;
}

struct TRefusedCase {
  const char* Name;
  std::string Map;
  bool Json;
  std::string Message; // a part of the error's text
};

// Bytes as a layer's base64 <data>, compressed as Compression says.
std::string Packed(const std::string& Bytes, const std::string& Compression) {
  // Bytes come already compressed; Compression is only the label. The caller can thus pass streams
  // that are cut, too long or doubled.
  return "<data encoding=\"base64\" compression=\"" + Compression + "\">" + Base64(Bytes) +
         "</data>";
}

TEST(Tiled, MapsTheGameCannotTakeAreRefusedSayingWhy) {
  const auto P = PictureGids(), B = BlockGids();
  const std::string Good = Tmx(CsvData(P), CsvData(B));
  auto WithPic = [&](std::size_t I, std::uint32_t Gid) {
    auto G = P;
    G[I] = Gid;
    return Tmx(CsvData(G), CsvData(B));
  };
  auto WithBlock = [&](std::size_t I, std::uint32_t Gid) {
    auto G = B;
    G[I] = Gid;
    return Tmx(CsvData(P), CsvData(G));
  };
  // Twelve bytes hold the start of a zlib stream but not its end, so inflating runs out of input.
  const std::string CutZlib = "<data encoding=\"base64\" compression=\"zlib\">" +
                              Base64(Deflate(LittleEndian(P), 15).substr(0, 12)) + "</data>";
  // Each case breaks the good map in one spot, and its message shows which rule caught it. Id 7 is
  // 6 + 1, tile 1 of a tileset with one tile. 0x80000002 is id 2 with Tiled's top flip bit set.
  // 257 is neither within the limit nor a multiple of 16, and the limit must be the one named.
  // 2^64 - 1 would become -1 in a signed 64-bit number, so it has to be refused before such a
  // conversion.
  const TRefusedCase Cases[] = {
      {"isometric", Replaced(Good, "orthogonal", "isometric"), false,
       "the map is isometric; the game's levels are orthogonal"},
      {"infinite", Replaced(Good, "infinite=\"0\"", "infinite=\"1\""), false, "infinite"},
      {"257 columns", Replaced(Good, "width=\"16\"", "width=\"257\""), false,
       "257 columns wide (1 to 256 allowed)"},
      {"300 rows", Replaced(Good, "height=\"2\"", "height=\"300\""), false,
       "300 rows high (1 to 256 allowed)"},
      {"20 columns", Replaced(Good, "width=\"16\"", "width=\"20\""), false,
       "20 columns wide; the game wants a multiple of 16"},
      {"32-pixel tiles", Replaced(Good, "tilewidth=\"50\"", "tilewidth=\"32\""), false,
       "tiles are 32 x 50 pixels; the game's cells are 50 x 50"},
      {"a solid tile among the pictures", WithPic(3, 6), false,
       "layer \"pictures\", column 3, row 0: a tile of the tileset \"solid\"; this layer takes "
       "tiles of \"tilewalk\" only"},
      {"a flipped tile", WithPic(17, 0x80000002u), false,
       "layer \"pictures\", column 1, row 1: a flipped or rotated tile"},
      {"a tile id past the tileset", WithBlock(2, 7), false,
       "layer \"blocks\", column 2, row 0: tile 1 is not in the tileset \"solid\""},
      {"no pictures layer", Replaced(Good, "name=\"pictures\"", "name=\"art\""), false,
       "no tile layer named \"pictures\""},
      {"two pictures layers", Replaced(Good, "name=\"blocks\"", "name=\"pictures\""), false,
       "two tile layers named \"pictures\""},
      {"too few tiles", Replaced(Good, "0,1,2,3,4,5,0", "0,1,2,3,4,5"), false,
       "holds 31 tiles, the map has 32 cells"},
      {"a word among the tiles", Replaced(Good, "0,1,2,3,4,5,0", "0,one,2,3,4,5,0"), false,
       "not a whole number"},
      {"zlib data cut short", Tmx(CutZlib, CsvData(B)), false, "zlib data is broken or cut short"},
      {"zlib data of fewer tiles",
       Tmx(Packed(Deflate(LittleEndian({P.begin(), P.end() - 1}), 15), "zlib"), CsvData(B)), false,
       "its zlib data holds fewer tiles than the map (31 of 32)"},
      {"gzip data of fewer tiles",
       Tmx(Packed(Deflate(LittleEndian({P.begin(), P.end() - 1}), 31), "gzip"), CsvData(B)), false,
       "its gzip data holds fewer tiles than the map (31 of 32)"},
      {"zlib data of more tiles",
       Tmx(Packed(Deflate(LittleEndian(P) + "\1\0\0\0", 15), "zlib"), CsvData(B)), false,
       "its zlib data holds more tiles than the map"},
      {"a byte after the zlib stream",
       Tmx(Packed(Deflate(LittleEndian(P), 15) + "x", "zlib"), CsvData(B)), false,
       "its zlib data goes on for 1 byte after its end"},
      {"a second gzip member",
       Tmx(Packed(Deflate(LittleEndian(P), 31) + Deflate(LittleEndian(P), 31), "gzip"), CsvData(B)),
       false, "its gzip data goes on for "},
      {"JSON: a value of 2^64 - 1",
       Replaced(Tmj(JsonList(P), JsonList(B)), "\"value\":1", "\"value\":18446744073709551615"),
       true, "tileset \"solid\" tile 0 value is out of range: \"18446744073709551615\""},
      {"TMX: a value of 2^64 - 1",
       Replaced(Good, "name=\"value\" type=\"int\" value=\"1\"",
                "name=\"value\" type=\"int\" value=\"18446744073709551615\""),
       false, "tileset \"solid\" tile 0 value is out of range: \"18446744073709551615\""},
      {"JSON: a width of 2^63",
       Replaced(Tmj(JsonList(P), JsonList(B)), "\"width\":16,\"height\"",
                "\"width\":9223372036854775808,\"height\""),
       true, "map width is out of range: \"9223372036854775808\""},
      {"JSON: a tile of 2^64 - 1",
       Replaced(Tmj(JsonList(P), JsonList(B)), "\"data\":[0,", "\"data\":[18446744073709551615,"),
       true, "layer \"pictures\": a tile is out of range: \"18446744073709551615\""},
      {"zstd",
       Tmx(Replaced(Base64Data(P, ""), "base64\"", "base64\" compression=\"zstd\""), CsvData(B)),
       false, "zstd compression is not supported"},
      {"no tileset file", Replaced(Good, "tilewalk.tsx", "other.tsx"), false,
       "tileset file \"other.tsx\" not found"},
      {"a value past 16 bits",
       Replaced(Good, "name=\"value\" type=\"int\" value=\"1\"",
                "name=\"value\" type=\"int\" value=\"40000\""),
       false, "has the value 40000 (a level holds -32768 to 32767)"},
      {"65 tilesets",
       Replaced(Good, "<tileset firstgid=\"1\" source=\"tilewalk.tsx\"/>",
                [] {
                  std::string S;
                  // One more than the 64 allowed, and the solid tileset follows as well.
                  for (int I = 0; I < 65; ++I)
                    S += "<tileset firstgid=\"" + std::to_string(100 + I) +
                         "\" source=\"tilewalk.tsx\"/>";
                  return S;
                }()),
       false, "the map lists more than 64 tilesets"},
      {"not XML", "<map", false, "not valid XML"},
      {"not a map", "<tileset/>", false, "no Tiled <map>"},
      {"not JSON", "{\"width\":", true, "not valid JSON"},
      {"JSON: a word for a number",
       Replaced(Tmj(JsonList(P), JsonList(B)), "\"width\":16", "\"width\":\"16\""), true,
       "map width is not a whole number"},
      {"JSON: chunks",
       Replaced(Tmj(JsonList(P), JsonList(B)), "\"data\":[", "\"chunks\":[],\"data\":["), true,
       "stored in chunks"},
  };
  for (const TRefusedCase& Case : Cases) {
    std::vector<std::string> Warnings;
    try {
      Import(Case.Map, Case.Json, Warnings);
      // Reached only when the import raised nothing.
      ADD_FAILURE() << Case.Name << ": loaded";
    } catch (const ETiledError& E) {
      // Only a part is compared, so a message may say more around it. An exception of another type
      // is not caught here and fails the whole test.
      EXPECT_NE(std::string(E.what()).find(Case.Message), std::string::npos)
          << Case.Name << ": " << E.what();
    }
  }
}

// ---- Hostile maps ----------------------------------------------------------------

// The test map with its one external tileset reference replaced by Tilesets.
std::string TmxNaming(const std::string& Tilesets) {
  // The solid tileset stays in the map, so the number of tilesets is one more than Tilesets names.
  const auto P = PictureGids(), B = BlockGids();
  return Replaced(Tmx(CsvData(P), CsvData(B)), "<tileset firstgid=\"1\" source=\"tilewalk.tsx\"/>",
                  Tilesets);
}

// Tsx padded with a comment to Size bytes: big, cheap to parse.
std::string BigTsx(std::size_t Size) {
  std::string Padded = Tsx;
  // The 7 is the length of the comment's opening and closing marks, 4 + 3, so the result has
  // exactly Size bytes. Size must be at least the length of Tsx plus 7, or the unsigned
  // subtraction wraps to a huge number.
  Padded += "<!--" + std::string(Size - Tsx.size() - 7, 'x') + "-->";
  return Padded;
}

struct THostileFilesCase {
  const char* Name;
  std::function<void(const TTempDir&)> Make; // writes map.tmx and what it names
  std::string Error;                         // the error line; empty for a map that loads
};

TEST(Tiled, HostileTilesetFilesAreReadOnceBoundedAndNeverWaitedOn) {
  // First ids lie 100 apart, 1, 101, 201 and so on, so the five tiles of each set keep clear of
  // the next set and of the solid tile's id 6.
  auto Refs = [](const std::vector<std::string>& Names) {
    std::string S;
    for (std::size_t I = 0; I < Names.size(); ++I)
      S +=
          "<tileset firstgid=\"" + std::to_string(1 + 100 * I) + "\" source=\"" + Names[I] + "\"/>";
    return S;
  };
  // Holds a FIFO's writing end open, writing nothing, as a hostile writer would.
  struct TFifoWriter {
    int Fd = -1;
    ~TFifoWriter() {
      if (Fd >= 0)
        ::close(Fd);
    }
  };
  // Lives until the test ends, so the writing end is still open while the tool runs on that case.
  auto Fifo = std::make_shared<TFifoWriter>();
  const THostileFilesCase Cases[] = {
      {"a 2 MiB tileset named 63 ways (as copies: 126 MiB)",
       [&](const TTempDir& Dir) {
         Dir.Write("tilewalk.tsx", BigTsx(2u << 20));
         // Has to exist, because the system resolves "sub/.." only through a real folder.
         std::filesystem::create_directory(Dir.Path / "sub");
         std::filesystem::create_symlink("tilewalk.tsx", Dir.Path / "link.tsx");
         std::vector<std::string> Names = {"tilewalk.tsx", "link.tsx", "sub/../tilewalk.tsx",
                                           Dir / "tilewalk.tsx"};
         // Adds "./" once more for each name, so all the spellings differ while meaning one file.
         // With the solid tileset, 63 names make 64, just within the limit. Counted per name they
         // would be 63 * 2 = 126 MiB, over the 64 MiB limit, so the map loads only if the file
         // counts once.
         for (std::string Dots = "./"; Names.size() < 63; Dots += "./")
           Names.push_back(Dots + "tilewalk.tsx");
         Dir.Write("map.tmx", TmxNaming(Refs(Names)));
       },
       ""},
      {"five different 14 MiB tilesets (70 MiB)",
       [&](const TTempDir& Dir) {
         std::vector<std::string> Names;
         // Each is below the 16 MiB limit for one file; only their sum, 5 * 14 = 70 MiB, is too
         // much.
         for (int I = 0; I < 5; ++I)
           Names.push_back(Dir.Write("set" + std::to_string(I) + ".tsx", BigTsx(14u << 20)));
         Dir.Write("map.tmx", TmxNaming(Refs(Names)));
       },
       "the map's tilesets come to more than 64 MiB"},
      {"a tileset past 16 MiB",
       [&](const TTempDir& Dir) {
         // One byte past the limit, which pins down where it lies.
         Dir.Write("tilewalk.tsx", BigTsx((16u << 20) + 1));
         Dir.Write("map.tmx", TmxNaming(Refs({"tilewalk.tsx"})));
       },
       "error: tileset file \"" + std::string("DIR/tilewalk.tsx\" is larger than 16 MiB")},
      {"a FIFO whose writer never writes",
       [&](const TTempDir& Dir) {
         // ASSERT leaves just this lambda, which is why it has to return nothing; the tool still
         // runs afterwards.
         ASSERT_EQ(::mkfifo((Dir / "tilewalk.tsx").c_str(), 0600), 0);
         // Opened for reading and writing because an open for writing alone would wait for a
         // reader. O_CLOEXEC keeps the descriptor out of the command started later.
         Fifo->Fd = ::open((Dir / "tilewalk.tsx").c_str(), O_RDWR | O_CLOEXEC);
         ASSERT_GE(Fifo->Fd, 0);
         Dir.Write("map.tmx", TmxNaming(Refs({"tilewalk.tsx"})));
       },
       "error: tileset file \"DIR/tilewalk.tsx\" is not a regular file"},
      {"a folder",
       [&](const TTempDir& Dir) {
         std::filesystem::create_directory(Dir.Path / "tilewalk.tsx");
         Dir.Write("map.tmx", TmxNaming(Refs({"tilewalk.tsx"})));
       },
       "error: tileset file \"DIR/tilewalk.tsx\" is not a regular file"},
      {"/proc/self/pagemap (endless)",
       [&](const TTempDir& Dir) { Dir.Write("map.tmx", TmxNaming(Refs({"/proc/self/pagemap"}))); },
       "error: tileset file \"/proc/self/pagemap\" is larger than 16 MiB"},
  };
  for (const THostileFilesCase& Case : Cases) {
    TTempDir Dir;
    Case.Make(Dir);
    // Bounded, so that a tool that waits fails here rather than hanging the run.
    TCommandRun Run = RunCommand("timeout 20 '" + Program + "' '" + (Dir / "map.tmx") + "'", Dir);
    // The scratch folder's name is new for each case, so the table writes DIR for it.
    std::string Want = Replaced(Case.Error, "DIR", Dir.Path.string());
    if (Want.empty()) {
      EXPECT_EQ(Run.Status, 0) << Case.Name << ": " << Run.Err;
      EXPECT_EQ(Run.Err, "") << Case.Name;
    } else {
      // The timeout command exits with 124 when the time runs out, so a tool that hangs fails this
      // check.
      EXPECT_EQ(Run.Status, 1) << Case.Name << ": " << Run.Err;
      EXPECT_NE(Run.Err.find(Want), std::string::npos)
          << Case.Name << ": " << Run.Err << " (wanted " << Want << ")";
    }
  }
}

// /proc/kmsg is a regular file whose read waits for the kernel's next line;
// only root may open it. (The read takes the lines waiting there, as any
// reader of it does.)
TEST(Tiled, ATilesetThatWouldBlockIsAnErrorNotAWait) {
  // Asks the system, not the user's name, so the test also skips where root itself is kept from
  // the file.
  if (::access("/proc/kmsg", R_OK) != 0)
    GTEST_SKIP() << "/proc/kmsg cannot be read here";
  TTempDir Dir;
  Dir.Write("map.tmx", TmxNaming("<tileset firstgid=\"1\" source=\"/proc/kmsg\"/>"));
  TCommandRun Run = RunCommand("timeout 20 '" + Program + "' '" + (Dir / "map.tmx") + "'", Dir);
  // A read that waited would be ended by timeout with status 124, not 1.
  EXPECT_EQ(Run.Status, 1) << Run.Err;
  EXPECT_NE(Run.Err.find("error: tileset file \"/proc/kmsg\" cannot be read"), std::string::npos)
      << Run.Err;
}

TEST(Tiled, ManyIgnoredLayersGiveAFewNotesAndOneLineForTheRest) {
  const auto P = PictureGids(), B = BlockGids();
  std::string TmxLayers, JsonLayers;
  for (int I = 0; I < 100000; ++I) {
    TmxLayers += "<objectgroup name=\"o" + std::to_string(I) + "\"/>";
    // An object with neither type nor name; the note calls it a group layer with an empty name.
    JsonLayers += ",{}";
  }
  for (bool Json : {false, true}) {
    std::vector<std::string> Warnings;
    Import(Json ? Tmj(JsonList(P), JsonList(B), JsonLayers)
                : Tmx(CsvData(P), CsvData(B), TmxLayers),
           Json, Warnings);
    // Ten notes and one closing line. The tenth, at index 9, is for layer o9, and 100000 - 10
    // leaves 99,990 for the last line.
    ASSERT_EQ(Warnings.size(), 11u) << Json;
    EXPECT_NE(Warnings[9].find(Json ? "ignored group layer \"\"" : "ignored object layer \"o9\""),
              std::string::npos)
        << Warnings[9];
    EXPECT_EQ(Warnings[10], "and 99,990 more ignored layers");
  }
  // On stderr and in the check alike.
  TTempDir Dir;
  // The tool reads tilesets from disk, next to the map, so the file must be there this time.
  Dir.Write("tilewalk.tsx", Tsx);
  Dir.Write("map.tmj", Tmj(JsonList(P), JsonList(B), JsonLayers));
  TCommandRun Run = RunCommand("'" + Program + "' '" + (Dir / "map.tmj") + "'", Dir);
  EXPECT_EQ(Run.Status, 0) << Run.Err;
  EXPECT_NE(Run.Err.find("warning: and 99,990 more ignored layers\n"), std::string::npos)
      << Run.Err.substr(0, 2000);
  // Bounds the error output itself: 100000 notes would run far past this.
  EXPECT_LT(Run.Err.size(), 2000u);
  Run = RunCommand("'" + Program + "' '" + (Dir / "map.tmj") + "' --check", Dir);
  EXPECT_NE(Run.Out.find("warning: and 99,990 more ignored layers\n"), std::string::npos)
      << Run.Out.substr(0, 2000);
}

TEST(Tiled, TheExportReplacesWhatIsAtItsOwnNamesNeverWritingThroughALink) {
  TTempDir Dir;
  Dir.Write("level.map", GroundLevel());
  // Its text shows whether an export followed one of the links that point to it.
  Dir.Write("victim.txt", "victim");
  for (const char* Own : {"tilewalk.tsx", "tilewalk-empty.png", "tilewalk-solid.bmp"})
    std::filesystem::create_symlink("victim.txt", Dir.Path / Own);
  // Opening a FIFO for writing waits until someone reads it, so an export that opened this name
  // would hang until timeout ends it.
  ASSERT_EQ(::mkfifo((Dir / "tilewalk-block.bmp").c_str(), 0600), 0);
  TCommandRun Run = RunCommand("timeout 20 '" + Program + "' '" + (Dir / "level.map") +
                                   "' --to-tiled '" + (Dir / "level.tmx") + "'",
                               Dir);
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  EXPECT_EQ(ReadFile(Dir / "victim.txt"), "victim");
  // symlink_status looks at the name itself. Following links would find the victim, a regular
  // file, and pass even if a link were still there.
  for (const char* Own :
       {"tilewalk.tsx", "tilewalk-empty.png", "tilewalk-solid.bmp", "tilewalk-block.bmp"})
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(Dir.Path / Own)))
        << Own;
  EXPECT_EQ(RunCommand("'" + Program + "' '" + (Dir / "level.tmx") + "'", Dir).Status, 0);
}

// ---- The tool --------------------------------------------------------------------

TCommandRun RunTool(const TTempDir& Dir, const std::string& Args) {
  // Args goes to the shell as it stands, so callers put quotes around their paths. Each run
  // overwrites the caught output of the one before.
  return RunCommand("'" + Program + "' " + Args, Dir);
}

TEST(Tiled, ToolReadsATiledMapAsALevelFile) {
  TTempDir Dir;
  // Ground of platforms under solid cells.
  std::string Level = GroundLevel();
  // The 24 characters are one column: seven times "-1 " and a final "-1" with its line break. The
  // new text no longer matches, so the loop ends once each column has slot 1 in row 7.
  for (std::string::size_type At;
       (At = Level.find("-1 -1 -1 -1 -1 -1 -1 -1\n")) != std::string::npos;)
    Level.replace(At, 24, "-1 -1 -1 -1 -1 -1 -1 1\n");
  Dir.Write("level.map", Level);
  // The record of the untouched level, which the runs below are compared with.
  TCommandRun Plain = RunTool(Dir, "'" + (Dir / "level.map") + "'");
  ASSERT_EQ(Plain.Status, 0) << Plain.Err;
  TCommandRun Export =
      RunTool(Dir, "'" + (Dir / "level.map") + "' --to-tiled '" + (Dir / "out/level.tmx") + "'");
  // The export does not make missing folders; it stops with an error.
  EXPECT_EQ(Export.Status, 1) << "no folder out/";
  EXPECT_NE(Export.Err.find("error: Cannot create file"), std::string::npos) << Export.Err;
  // Here the option stands before the level file, so both orders of the arguments are tried.
  Export = RunTool(Dir, "--to-tiled '" + (Dir / "level.tmx") + "' '" + (Dir / "level.map") + "'");
  ASSERT_EQ(Export.Status, 0) << Export.Err;
  EXPECT_EQ(Export.Out, Plain.Out);
  TCommandRun Import =
      RunTool(Dir, "'" + (Dir / "level.tmx") + "' --to-map '" + (Dir / "again.map") + "'");
  ASSERT_EQ(Import.Status, 0) << Import.Err;
  EXPECT_EQ(Import.Out, Plain.Out);
  EXPECT_EQ(Import.Err, "");
  TCommandRun Again = RunTool(Dir, "'" + (Dir / "again.map") + "'");
  EXPECT_EQ(Again.Out, Plain.Out);

  // --picture draws a Tiled map as it draws the level it came from.
  Dir.Write("Data/Plat.bmp", Bmp24(Filled(50, 50, RGBColor(200, 100, 0))));
  ASSERT_EQ(
      RunTool(Dir, "'" + (Dir / "level.map") + "' --picture '" + (Dir / "map.bmp") + "'").Status,
      0);
  ASSERT_EQ(
      RunTool(Dir, "'" + (Dir / "level.tmx") + "' --picture '" + (Dir / "tmx.bmp") + "'").Status,
      0);
  // Compared byte for byte, so the two pictures must agree in size and in each pixel.
  EXPECT_EQ(ReadFile(Dir / "tmx.bmp"), ReadFile(Dir / "map.bmp"));

  // A note goes to stderr, the record stays as it is; a refusal is an error line.
  std::string Tmx = ReadFile(Dir / "level.tmx");
  Dir.Write("noted.tmx",
            Replaced(Tmx, "</map>", " <objectgroup id=\"9\" name=\"spawns\"/>\n</map>"));
  // The added object layer changes nothing the game reads, so standard output must stay the same
  // and only standard error gains a line.
  TCommandRun Noted = RunTool(Dir, "'" + (Dir / "noted.tmx") + "'");
  EXPECT_EQ(Noted.Status, 0);
  EXPECT_EQ(Noted.Out, Plain.Out);
  EXPECT_EQ(Noted.Err, "warning: ignored object layer \"spawns\" (the game reads only the tile "
                       "layers \"pictures\" and \"blocks\")\n");
  // A map's own names reach the terminal escaped, in a note and in the check.
  Dir.Write("escaped.tmx",
            Replaced(Tmx, "</map>", " <objectgroup id=\"9\" name=\"a\x1b[2Jb\"/>\n</map>"));
  // The name holds the escape sequence that clears a terminal. The doubled backslash here means
  // the tool must print the characters \x1B and not the byte itself.
  const std::string Escaped = "warning: ignored object layer \"a\\x1B[2Jb\" (the game reads only "
                              "the tile layers \"pictures\" and \"blocks\")\n";
  EXPECT_EQ(RunTool(Dir, "'" + (Dir / "escaped.tmx") + "'").Err, Escaped);
  TCommandRun Checked = RunTool(Dir, "'" + (Dir / "escaped.tmx") + "' --check");
  EXPECT_NE(Checked.Out.find(Escaped), std::string::npos) << Checked.Out;
  Dir.Write("bad.tmx", Replaced(Tmx, "orthogonal", "hexagonal"));
  TCommandRun Bad = RunTool(Dir, "'" + (Dir / "bad.tmx") + "'");
  EXPECT_EQ(Bad.Status, 1);
  // A refused map gives no record at all, so a caller that reads only the output is not handed
  // half of one.
  EXPECT_EQ(Bad.Out, "");
  EXPECT_EQ(Bad.Err, "error: the map is hexagonal; the game's levels are orthogonal\n");
  TCommandRun Missing = RunTool(Dir, "'" + (Dir / "missing.tmj") + "'");
  EXPECT_EQ(Missing.Status, 1);
  EXPECT_NE(Missing.Err.find("error: Cannot open file"), std::string::npos) << Missing.Err;
}

} // namespace

namespace {

// The import fuzzer's seeds and kept findings, read as it reads them: each
// loads to a record of the size it claims or is refused, never worse (under
// the debug preset's sanitizers).
TEST(Tiled, FuzzCorpusLoadsOrIsRefused) {
  int Files = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(TILEWALK_TILED_CORPUS)) {
    std::string Bytes = ReadFile(Entry.path());
    // Skipped before counting, so empty files alone do not satisfy the check at the end.
    if (Bytes.empty())
      continue;
    ++Files;
    TMap M;
    try {
      // Only the game's Exception counts as a refusal. Anything else that is thrown leaves the
      // loop and fails the test.
      ReadTiledInput(M, Bytes);
    } catch (const Exception&) {
      continue;
    }
    EXPECT_TRUE(TiledInputRecordIsSane(M)) << Entry.path();
  }
  // Without this an empty corpus folder would pass with nothing tried.
  EXPECT_GT(Files, 0);
}

} // namespace
