// SPDX-License-Identifier: Zlib
// Writing a level as a Tiled map. The picture tileset lists the game's five
// slots (0 to 3 with their pictures, 4 with none) and then one tile for each
// other value the level holds; the block tileset has the solid tile and one
// tile for each block value other than 0 and 1. A tile whose id is not its
// level value carries the value as its "value" property, which the import
// reads back, so every value a level may hold survives the trip.
#include "app/levels/tiled.h"
#include "game/layout.h"

#include "platform/bmp.h"
#include "platform/files.h"

#include <pugixml.hpp>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>

namespace {

constexpr int SlotCount = int(TileSlotCount); // slots 0 to 4; slot 4 holds no picture

// Pictures the export writes beside the map for tiles with no picture of
// their own: one wholly clear (the game draws nothing there either; a PNG,
// as Tiled keys no tile of an image collection), and the two block tiles.
constexpr const char* EmptyPicture = "tilewalk-empty.png";
constexpr const char* SolidPicture = "tilewalk-solid.bmp";
constexpr const char* OtherBlockPicture = "tilewalk-block.bmp";

void AppendBigEndian(std::string& Out, std::uint32_t V) {
  for (int Shift = 24; Shift >= 0; Shift -= 8)
    Out += char((V >> Shift) & 0xFF);
}

void AppendPngChunk(std::string& Out, const char* Type, const std::string& Data) {
  AppendBigEndian(Out, std::uint32_t(Data.size()));
  std::string Body = std::string(Type) + Data;
  Out += Body;
  AppendBigEndian(
      Out, std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(Body.data()), uInt(Body.size()))));
}

// The Tiled project beside the map (Tiled 1.8's format): its folder, and the
// command F5 runs on the map being edited, saved first. Tiled puts the map's
// full path, quoted, for %mapfile; the game reads the pictures beside it.
constexpr const char* ProjectText = R"({
    "automappingRulesFile": "",
    "commands": [
        {
            "arguments": "%mapfile",
            "command": "tilewalk",
            "enabled": true,
            "name": "Play in tilewalk",
            "saveBeforeExecute": true,
            "shortcut": "F5",
            "showOutput": true,
            "workingDirectory": "%mappath"
        }
    ],
    "extensionsPath": "extensions",
    "folders": [
        "."
    ],
    "objectTypesFile": "",
    "propertyTypes": [
    ]
}
)";

// A W x H 8-bit RGBA PNG picture of Rgba (4 bytes a pixel, rows top to bottom).
std::string EncodePng(int W, int H, const std::string& Rgba) {
  std::string Header;
  AppendBigEndian(Header, std::uint32_t(W));
  AppendBigEndian(Header, std::uint32_t(H));
  Header += std::string("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA, no interlace
  std::string Rows;
  Rows.reserve(std::size_t(H) * (1 + 4 * std::size_t(W)));
  for (int Y = 0; Y < H; ++Y) {
    Rows += '\0'; // filter 0: the row as it is
    Rows.append(Rgba, std::size_t(Y) * 4 * std::size_t(W), 4 * std::size_t(W));
  }
  uLongf Size = compressBound(uLong(Rows.size()));
  std::string Packed(Size, '\0');
  compress(reinterpret_cast<Bytef*>(Packed.data()), &Size,
           reinterpret_cast<const Bytef*>(Rows.data()), uLong(Rows.size()));
  Packed.resize(Size);
  std::string Png = "\x89PNG\r\n\x1a\n";
  AppendPngChunk(Png, "IHDR", Header);
  AppendPngChunk(Png, "IDAT", Packed);
  AppendPngChunk(Png, "IEND", "");
  return Png;
}

// A 50 x 50 PNG picture, every pixel clear.
std::string ClearCellPng() {
  return EncodePng(CellSize, CellSize, std::string(std::size_t(CellSize) * CellSize * 4, '\0'));
}

// Pic as a PNG picture, keyed as the game draws it: clear where its pixel is
// its key colour (when it is transparent), opaque everywhere else.
std::string KeyedPng(const TBitmap& Pic) {
  std::string Rgba;
  Rgba.reserve(std::size_t(Pic.Width()) * std::size_t(Pic.Height()) * 4);
  for (std::uint32_t P : Pic.Pixels()) {
    TColor C = TColor(P);
    bool Keyed = Pic.Transparent && C == Pic.TransparentColor;
    Rgba += char(GetRValue(C));
    Rgba += char(GetGValue(C));
    Rgba += char(GetBValue(C));
    Rgba += char(Keyed ? 0 : 255);
  }
  return EncodePng(Pic.Width(), Pic.Height(), Rgba);
}

// A 50 x 50 picture: Fill, with a frame of Frame (or none when equal).
std::string CellPicture(TColor Fill, TColor Frame) {
  constexpr int N = CellSize;
  std::vector<std::uint32_t> P(N * N, Fill);
  for (int I = 0; I < N; ++I)
    for (int E : {0, 1, N - 2, N - 1}) {
      P[std::size_t(E * N + I)] = Frame;
      P[std::size_t(I * N + E)] = Frame;
    }
  std::vector<std::uint8_t> Bytes = EncodeBmp24(N, N, P);
  return std::string(Bytes.begin(), Bytes.end());
}

void AddImage(pugi::xml_node Tile, const std::string& Source, int W, int H) {
  pugi::xml_node Image = Tile.append_child("image");
  if (W > 0) {
    Image.append_attribute("width") = W;
    Image.append_attribute("height") = H;
  }
  Image.append_attribute("source") = Source.c_str();
}

pugi::xml_node AddTile(pugi::xml_node Set, int Id, std::optional<int> Value) {
  pugi::xml_node Tile = Set.append_child("tile");
  Tile.append_attribute("id") = Id;
  if (Value) {
    pugi::xml_node P = Tile.append_child("properties").append_child("property");
    P.append_attribute("name") = TiledValueProperty;
    P.append_attribute("type") = "int";
    P.append_attribute("value") = *Value;
  }
  return Tile;
}

pugi::xml_node NewTileset(pugi::xml_node Parent, const char* Name, int TileCount) {
  pugi::xml_node Set = Parent.append_child("tileset");
  Set.append_attribute("name") = Name;
  Set.append_attribute("tilewidth") = CellSize;
  Set.append_attribute("tileheight") = CellSize;
  Set.append_attribute("tilecount") = TileCount;
  Set.append_attribute("columns") = 0;
  return Set;
}

// The picture tileset and the keyed copies of the slot pictures it names.
struct TPictureTileset {
  std::string Tsx;
  std::vector<std::pair<std::string, std::string>> Copies; // file name beside the map, bytes
};

// The keyed copy of slot picture Source ("Data/Tree.bmp"): "tilewalk-tree.png".
std::string KeyedCopyName(const std::string& Source) {
  std::string Stem = Source.substr(Source.find_last_of('/') + 1);
  Stem = Stem.substr(0, Stem.find_last_of('.'));
  for (char& Ch : Stem)
    Ch = char(std::tolower(static_cast<unsigned char>(Ch)));
  return "tilewalk-" + Stem + ".png";
}

// The slot pictures beside the map, with their sizes. Tiled 1.8 keys no
// tile of an image collection ("trans" is ignored there), so a picture the
// game keys is named as a PNG copy with its key colour made clear; the
// platform, drawn opaque, is named as it is. A missing one is still named,
// so the map shows it once it is drawn.
TPictureTileset PictureTileset(const std::string& Folder, const std::vector<int>& Others) {
  TPictureTileset Out;
  pugi::xml_document Doc;
  pugi::xml_node Set = NewTileset(Doc, TiledPictureTileset, SlotCount + int(Others.size()));
  Set.prepend_attribute("tiledversion") = "1.8.2";
  Set.prepend_attribute("version") = "1.8";
  // Tiled stands a tile on its cell's bottom edge, the game hangs it from
  // the top one: the offset lifts it back by its height's excess. Tiled has
  // one offset a tileset, so it follows the first slot picture present.
  pugi::xml_node Offset = Set.append_child("tileoffset");
  Offset.append_attribute("x") = 0;
  pugi::xml_attribute OffsetY = Offset.append_attribute("y");
  OffsetY = 0;
  bool OffsetSet = false;
  Set.append_child("grid").append_attribute("orientation") = "orthogonal";
  Set.child("grid").append_attribute("width") = CellSize;
  Set.child("grid").append_attribute("height") = CellSize;
  for (std::size_t S = 0; S < TileSlots.size(); ++S) {
    pugi::xml_node Tile = AddTile(Set, int(S), std::nullopt);
    std::string Source = SystemPath(TileSlots[S].FileName); // "Data/Tree.bmp"
    std::string Path = Folder + Source;
    if (!FileExists(Path)) {
      AddImage(Tile, Source, 0, 0);
      continue;
    }
    TBitmap Pic;
    Pic.LoadFromFile(Path);
    KeyTilePicture(Pic, TileSlots[S].Transparent);
    if (Pic.Transparent) {
      std::string Copy = KeyedCopyName(Source);
      Out.Copies.emplace_back(Copy, KeyedPng(Pic));
      AddImage(Tile, Copy, Pic.Width(), Pic.Height());
    } else {
      AddImage(Tile, Source, Pic.Width(), Pic.Height());
    }
    if (!OffsetSet) {
      OffsetY = Pic.Height() - CellSize;
      OffsetSet = true;
    }
  }
  AddImage(AddTile(Set, SlotCount - 1, std::nullopt), EmptyPicture, CellSize, CellSize);
  for (std::size_t I = 0; I < Others.size(); ++I)
    AddImage(AddTile(Set, SlotCount + int(I), Others[I]), EmptyPicture, CellSize, CellSize);
  std::ostringstream Tsx;
  Doc.save(Tsx, " ", pugi::format_default, pugi::encoding_utf8);
  Out.Tsx = Tsx.str();
  return Out;
}

// The values of Layer that Known leaves out, each once, in order.
std::vector<int> OtherValues(const TLayer& Layer, bool (*Known)(int)) {
  std::set<int> Values;
  for (const auto& Column : Layer)
    for (std::int16_t V : Column)
      if (!Known(V))
        Values.insert(V);
  return {Values.begin(), Values.end()};
}

// Layer as CSV rows, each cell's value turned into a global tile id.
std::string LayerCsv(const TLayer& Layer, int Rows, const std::function<unsigned(int)>& Gid) {
  std::string Out = "\n";
  for (int R = 0; R < Rows; ++R) {
    for (std::size_t C = 0; C < Layer.size(); ++C) {
      Out += std::to_string(Gid(Layer[C][std::size_t(R)]));
      if (C + 1 < Layer.size() || R + 1 < Rows)
        Out += ',';
    }
    Out += '\n';
  }
  return Out;
}

void AddLayer(pugi::xml_node Map, int Id, const char* Name, int Cols, int Rows,
              const std::string& Csv, double Opacity) {
  pugi::xml_node L = Map.append_child("layer");
  L.append_attribute("id") = Id;
  L.append_attribute("name") = Name;
  L.append_attribute("width") = Cols;
  L.append_attribute("height") = Rows;
  if (Opacity < 1)
    L.append_attribute("opacity") = Opacity;
  pugi::xml_node Data = L.append_child("data");
  Data.append_attribute("encoding") = "csv";
  Data.append_child(pugi::node_pcdata).set_value(Csv.c_str());
}

// Where V stands in Values, which holds it.
unsigned IndexOf(const std::vector<int>& Values, int V) {
  return unsigned(std::lower_bound(Values.begin(), Values.end(), V) - Values.begin());
}

} // namespace

void WriteTiledMap(const TMap& M, const std::string& OutName) {
  std::string Folder = FolderOf(OutName);
  int Cols = int(M.Pics.size());
  int Rows = M.Pics.empty() ? 0 : int(M.Pics.front().size());
  std::vector<int> OtherPics = OtherValues(M.Pics, [](int V) { return V >= -1 && V < SlotCount; });
  std::vector<int> OtherBlocks = OtherValues(M.Blocks, [](int V) { return V == 0 || V == 1; });
  unsigned BlockFirst = 1 + SlotCount + unsigned(OtherPics.size());

  pugi::xml_document Doc;
  pugi::xml_node Map = Doc.append_child("map");
  Map.append_attribute("version") = "1.8";
  Map.append_attribute("tiledversion") = "1.8.2";
  Map.append_attribute("orientation") = "orthogonal";
  Map.append_attribute("renderorder") = "right-down";
  Map.append_attribute("width") = Cols;
  Map.append_attribute("height") = Rows;
  Map.append_attribute("tilewidth") = CellSize;
  Map.append_attribute("tileheight") = CellSize;
  Map.append_attribute("infinite") = 0;
  Map.append_attribute("backgroundcolor") = "#ffffff";
  Map.append_attribute("nextlayerid") = 3;
  Map.append_attribute("nextobjectid") = 1;
  pugi::xml_node External = Map.append_child("tileset");
  External.append_attribute("firstgid") = 1;
  External.append_attribute("source") = TiledTilesetFile;
  pugi::xml_node Blocks = NewTileset(Map, TiledBlockTileset, 1 + int(OtherBlocks.size()));
  Blocks.prepend_attribute("firstgid") = BlockFirst;
  AddImage(AddTile(Blocks, 0, 1), SolidPicture, CellSize, CellSize);
  for (std::size_t I = 0; I < OtherBlocks.size(); ++I)
    AddImage(AddTile(Blocks, 1 + int(I), OtherBlocks[I]), OtherBlockPicture, CellSize, CellSize);

  AddLayer(Map, 1, TiledPictureLayer, Cols, Rows,
           LayerCsv(M.Pics, Rows,
                    [&](int V) -> unsigned {
                      if (V == -1)
                        return 0;
                      if (V >= 0 && V < SlotCount)
                        return 1 + unsigned(V);
                      return 1 + SlotCount + IndexOf(OtherPics, V);
                    }),
           1);
  AddLayer(Map, 2, TiledBlockLayer, Cols, Rows,
           LayerCsv(M.Blocks, Rows,
                    [&](int V) -> unsigned {
                      if (V == 0)
                        return 0;
                      if (V == 1)
                        return BlockFirst;
                      return BlockFirst + 1 + IndexOf(OtherBlocks, V);
                    }),
           0.5);

  std::ostringstream Out;
  Doc.save(Out, " ", pugi::format_default, pugi::encoding_utf8);
  // The tileset reads the slot pictures, so a broken one fails before anything is written.
  TPictureTileset Tileset = PictureTileset(Folder, OtherPics);
  WriteWholeFile(SystemPath(OutName), Out.str());
  // The files the export names for itself replace what is at their names;
  // the keyed copies are made anew each time, so they follow the pictures.
  ReplaceWholeFile(Folder + TiledTilesetFile, Tileset.Tsx);
  for (const auto& [Name, Bytes] : Tileset.Copies)
    ReplaceWholeFile(Folder + Name, Bytes);
  ReplaceWholeFile(Folder + TiledProjectFile, ProjectText);
  ReplaceWholeFile(Folder + EmptyPicture, ClearCellPng());
  ReplaceWholeFile(Folder + SolidPicture, CellPicture(RGBColor(64, 64, 64), RGBColor(0, 0, 0)));
  ReplaceWholeFile(Folder + OtherBlockPicture,
                   CellPicture(RGBColor(255, 160, 0), RGBColor(128, 64, 0)));
}
