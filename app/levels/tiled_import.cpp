// SPDX-License-Identifier: Zlib
// Reading a Tiled map back into a level. Tiled's two formats (TMX and JSON)
// are first brought to one plain description (header, tilesets, tile layers
// as global tile ids) and only then checked against what the game can hold,
// so both formats give the same errors for the same map.
#include "app/levels/tiled.h"

#include "game/layout.h"
#include "platform/files.h"

#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#ifndef TILEWALK_NO_ZLIB
#include <zlib.h>
#endif

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>

namespace {

using json = nlohmann::json;

// Most tilesets a map may list: the game's maps need two, and each one is
// searched for every cell.
constexpr std::size_t MaxTilesets = 64;

// Tiled keeps a tile's flips and rotation in the top bits of its global id.
constexpr std::uint32_t FlipBits = 0xF0000000u;

// A tileset's own content, shared by every reference to its file.
struct TTilesetBody {
  std::string Name;
  bool Collection = true;      // tiles listed one by one (no tileset image)
  std::uint32_t TileCount = 0; // for a tileset image: ids 0 to TileCount - 1
  // Listed tiles and their level values, by id, each id once (the last one
  // listed): a sorted list, as a tileset may list a million tiles.
  std::vector<std::pair<std::uint32_t, int>> Tiles;
};

struct TTileset {
  std::uint32_t FirstGid = 0;
  std::shared_ptr<const TTilesetBody> Body;
};

// Notes for the layers the game leaves out: the first few in full, then one
// line for the rest, as a 16 MiB map may hold five million empty layers.
constexpr std::size_t ShownIgnoredLayers = 10;

struct TIgnoredLayers {
  std::vector<std::string>& Warnings;
  std::size_t Count = 0;
};

struct TTileLayer {
  std::string Name;
  std::vector<std::uint32_t> Gids; // row by row, each row from the left
};

struct TTiledMap {
  std::string Orientation = "orthogonal";
  bool Infinite = false;
  long long Width = 0, Height = 0, TileWidth = 0, TileHeight = 0;
  std::vector<TTileset> Tilesets;
  std::vector<TTileLayer> Layers; // only the two the game reads
};

[[noreturn]] void Fail(const std::string& Message) {
  throw ETiledError(Message);
}

std::string Quoted(const std::string& S) {
  return "\"" + S + "\"";
}

// A whole decimal number in S (an optional '-' first), or Fail naming What.
long long ParseNumber(std::string_view S, const std::string& What) {
  long long V = 0;
  const char* First = S.data();
  const char* Last = S.data() + S.size();
  auto [End, Ec] = std::from_chars(First, Last, V);
  if (!S.empty() && Ec == std::errc::result_out_of_range && End == Last)
    Fail(What + " is out of range: " + Quoted(std::string(S.substr(0, 40))));
  if (S.empty() || Ec != std::errc() || End != Last)
    Fail(What + " is not a whole number: " + Quoted(std::string(S.substr(0, 40))));
  return V;
}

// A level value of tile What: it must fit the level's 16-bit cells.
int LevelValue(long long V, const std::string& What) {
  if (V < INT16_MIN || V > INT16_MAX)
    Fail(What + " has the value " + std::to_string(V) + " (a level holds -32768 to 32767)");
  return int(V);
}

// A tile id or global id: 0 to 2^32 - 1.
std::uint32_t TileNumber(long long V, const std::string& What) {
  if (V < 0 || V > UINT32_MAX)
    Fail(What + " " + std::to_string(V) + " is out of range");
  return std::uint32_t(V);
}

// ---- Layer data ------------------------------------------------------------------

// Refuses layer Layer for holding Got tiles where the map has Cells.
[[noreturn]] void FailTileCount(std::size_t Got, std::size_t Cells, const std::string& Layer) {
  Fail("layer " + Quoted(Layer) + ": holds " + std::to_string(Got) + " tiles, the map has " +
       std::to_string(Cells) + " cells");
}

std::vector<std::uint8_t> DecodeBase64(std::string_view Text, const std::string& Layer) {
  std::vector<std::uint8_t> Out;
  Out.reserve(Text.size() / 4 * 3);
  std::uint32_t Bits = 0;
  int Count = 0;
  bool Ended = false;
  for (char Ch : Text) {
    int V;
    if (Ch >= 'A' && Ch <= 'Z')
      V = Ch - 'A';
    else if (Ch >= 'a' && Ch <= 'z')
      V = Ch - 'a' + 26;
    else if (Ch >= '0' && Ch <= '9')
      V = Ch - '0' + 52;
    else if (Ch == '+')
      V = 62;
    else if (Ch == '/')
      V = 63;
    else if (Ch == '=') {
      Ended = true;
      continue;
    } else if (Ch == ' ' || Ch == '\t' || Ch == '\r' || Ch == '\n')
      continue;
    else
      Fail("layer " + Quoted(Layer) + ": its base64 data holds a stray character");
    if (Ended)
      Fail("layer " + Quoted(Layer) + ": its base64 data goes on after its end");
    Bits = (Bits << 6) | std::uint32_t(V);
    if (++Count == 4) {
      Out.push_back(std::uint8_t(Bits >> 16));
      Out.push_back(std::uint8_t(Bits >> 8));
      Out.push_back(std::uint8_t(Bits));
      Bits = 0;
      Count = 0;
    }
  }
  if (Count == 1)
    Fail("layer " + Quoted(Layer) + ": its base64 data is cut short");
  if (Count == 2)
    Out.push_back(std::uint8_t(Bits >> 4));
  if (Count == 3) {
    Out.push_back(std::uint8_t(Bits >> 10));
    Out.push_back(std::uint8_t(Bits >> 2));
  }
  return Out;
}

// Inflates In (zlib or gzip, as Gzip says) into exactly Expected bytes; a
// stream that holds more or fewer is refused rather than cut or padded, and
// so is anything after the stream's end (a second gzip member included).
#ifdef TILEWALK_NO_ZLIB
// A build with no zlib (the web page's: Debian has none built for it).
std::vector<std::uint8_t> Inflate(const std::vector<std::uint8_t>&, bool, std::size_t,
                                  const std::string& Layer) {
  Fail("layer " + Quoted(Layer) +
       ": this build reads no zlib or gzip compressed layers: save "
       "the map with CSV or uncompressed base64 layers");
}
#else
std::vector<std::uint8_t> Inflate(const std::vector<std::uint8_t>& In, bool Gzip,
                                  std::size_t Expected, const std::string& Layer) {
  z_stream S{};
  if (inflateInit2(&S, Gzip ? 15 + 16 : 15) != Z_OK)
    Fail("layer " + Quoted(Layer) + ": cannot start zlib");
  std::vector<std::uint8_t> Out(Expected + 1);
  S.next_in = const_cast<Bytef*>(In.data());
  S.avail_in = uInt(In.size());
  S.next_out = Out.data();
  S.avail_out = uInt(Out.size());
  int Rc = Z_OK;
  while (Rc == Z_OK && S.avail_out > 0)
    Rc = inflate(&S, Z_NO_FLUSH);
  std::size_t Got = S.total_out;
  std::size_t After = S.avail_in;
  inflateEnd(&S);
  std::string What = "layer " + Quoted(Layer) + ": its " + (Gzip ? "gzip" : "zlib") + " data";
  if (Got > Expected)
    Fail(What + " holds more tiles than the map");
  if (Rc != Z_STREAM_END)
    Fail(What + " is broken or cut short");
  if (Got < Expected)
    Fail(What + " holds fewer tiles than the map (" + std::to_string(Got / 4) + " of " +
         std::to_string(Expected / 4) + ")");
  if (After > 0)
    Fail(What + " goes on for " + std::to_string(After) + (After == 1 ? " byte" : " bytes") +
         " after its end");
  Out.resize(Expected);
  return Out;
}
#endif

// The global ids of a base64 layer, Compression "", "zlib" or "gzip".
std::vector<std::uint32_t> DecodeBinaryData(std::string_view Text, const std::string& Compression,
                                            std::size_t Cells, const std::string& Layer) {
  std::vector<std::uint8_t> Bytes = DecodeBase64(Text, Layer);
  if (Compression == "zlib" || Compression == "gzip")
    Bytes = Inflate(Bytes, Compression == "gzip", Cells * 4, Layer);
  else if (!Compression.empty())
    Fail("layer " + Quoted(Layer) + ": " + Compression +
         " compression is not supported (save with zlib, gzip or no compression)");
  if (Bytes.size() != Cells * 4)
    FailTileCount(Bytes.size() / 4, Cells, Layer);
  std::vector<std::uint32_t> Gids(Cells);
  for (std::size_t I = 0; I < Cells; ++I)
    Gids[I] = std::uint32_t(Bytes[4 * I]) | std::uint32_t(Bytes[4 * I + 1]) << 8 |
              std::uint32_t(Bytes[4 * I + 2]) << 16 | std::uint32_t(Bytes[4 * I + 3]) << 24;
  return Gids;
}

std::vector<std::uint32_t> DecodeCsv(std::string_view Text, std::size_t Cells,
                                     const std::string& Layer) {
  std::vector<std::uint32_t> Gids;
  Gids.reserve(Cells);
  std::size_t I = 0;
  while (true) {
    while (I < Text.size() &&
           (Text[I] == ' ' || Text[I] == '\t' || Text[I] == '\r' || Text[I] == '\n'))
      ++I;
    std::size_t Start = I;
    while (I < Text.size() && Text[I] != ',')
      ++I;
    std::string_view Item = Text.substr(Start, I - Start);
    while (!Item.empty() && (Item.back() == ' ' || Item.back() == '\t' || Item.back() == '\r' ||
                             Item.back() == '\n'))
      Item.remove_suffix(1);
    if (Item.empty() && I >= Text.size() && Gids.empty())
      break;
    if (Gids.size() == Cells)
      Fail("layer " + Quoted(Layer) + ": holds more tiles than the map has cells (" +
           std::to_string(Cells) + ")");
    Gids.push_back(TileNumber(ParseNumber(Item, "layer " + Quoted(Layer) + ": a tile"),
                              "layer " + Quoted(Layer) + ": tile"));
    if (I >= Text.size())
      break;
    ++I; // the comma
  }
  if (Gids.size() != Cells)
    FailTileCount(Gids.size(), Cells, Layer);
  return Gids;
}

// ---- TMX -------------------------------------------------------------------------

pugi::xml_document ParseXml(const std::string& Text, const std::string& What) {
  pugi::xml_document Doc;
  pugi::xml_parse_result R = Doc.load_buffer(Text.data(), Text.size());
  if (!R)
    Fail(What + " is not valid XML: " + R.description() + " at byte " + std::to_string(R.offset));
  return Doc;
}

long long XmlNumber(const pugi::xml_node& N, const char* Name, long long Default,
                    const std::string& What) {
  pugi::xml_attribute A = N.attribute(Name);
  if (!A)
    return Default;
  return ParseNumber(A.value(), What + " " + Name);
}

// The tile's level value from its properties, if it has one.
std::optional<int> XmlValueProperty(const pugi::xml_node& Tile, const std::string& What) {
  for (pugi::xml_node P : Tile.child("properties").children("property"))
    if (std::string(P.attribute("name").value()) == TiledValueProperty)
      return LevelValue(ParseNumber(P.attribute("value").value(), What + " value"), What);
  return std::nullopt;
}

// Sorts T's tiles by id, keeping the last one listed of each id.
void SortTiles(TTilesetBody& T) {
  std::stable_sort(T.Tiles.begin(), T.Tiles.end(),
                   [](const auto& A, const auto& B) { return A.first < B.first; });
  std::size_t Kept = 0;
  for (std::size_t I = 0; I < T.Tiles.size(); ++I) {
    if (Kept > 0 && T.Tiles[Kept - 1].first == T.Tiles[I].first)
      --Kept;
    T.Tiles[Kept++] = T.Tiles[I];
  }
  T.Tiles.resize(Kept);
}

void ReadXmlTileset(TTilesetBody& T, const pugi::xml_node& N) {
  T.Name = N.attribute("name").value();
  std::string What = "tileset " + Quoted(T.Name);
  T.Collection = !N.child("image");
  T.TileCount = TileNumber(XmlNumber(N, "tilecount", 0, What), What + " tile count");
  for (pugi::xml_node Tile : N.children("tile")) {
    std::uint32_t Id = TileNumber(XmlNumber(Tile, "id", -1, What + " tile"), What + " tile");
    std::string TileWhat = What + " tile " + std::to_string(Id);
    std::optional<int> V = XmlValueProperty(Tile, TileWhat);
    if (V || T.Collection)
      T.Tiles.emplace_back(Id, V ? *V : LevelValue(Id, TileWhat));
  }
  SortTiles(T);
}

void ReadJsonTileset(TTilesetBody& T, const json& J);

// An external tileset's Text: TSX, or Tiled's JSON when it starts with '{'.
void ParseExternalTileset(TTilesetBody& T, const std::string& Text, const std::string& Source) {
  std::size_t First = Text.find_first_not_of(" \t\r\n");
  if (First != std::string::npos && Text[First] == '{') {
    json J = json::parse(Text, nullptr, false);
    if (J.is_discarded() || !J.is_object())
      Fail("tileset file " + Quoted(Source) + " is not valid JSON");
    ReadJsonTileset(T, J);
    return;
  }
  pugi::xml_document Doc = ParseXml(Text, "tileset file " + Quoted(Source));
  pugi::xml_node N = Doc.child("tileset");
  if (!N)
    Fail("tileset file " + Quoted(Source) + " holds no <tileset>");
  ReadXmlTileset(T, N);
}

// The external tilesets one map has pulled in, by the file they came from.
struct TTilesetFiles {
  const TTiledFileOpener& Open;
  std::map<std::string, std::shared_ptr<const TTilesetBody>> ByFile;
  std::size_t Bytes = 0; // read so far
};

// The tileset file Source into T: each file read and parsed once however
// often and however spelt a map names it, and shared by every reference.
void ReadExternalTileset(TTileset& T, const std::string& Source, TTilesetFiles& Files) {
  std::optional<TTiledFile> File = Files.Open(Source);
  if (!File)
    Fail("tileset file " + Quoted(Source) + " not found");
  std::shared_ptr<const TTilesetBody>& Body = Files.ByFile[File->Key];
  if (!Body) {
    std::string Text = File->Read();
    if (Text.size() > MaxTiledFileSize)
      Fail("tileset file " + Quoted(Source) + " is larger than " +
           std::to_string(MaxTiledFileSize >> 20) + " MiB");
    Files.Bytes += Text.size();
    if (Files.Bytes > MaxTiledTilesetBytes)
      Fail("tileset file " + Quoted(Source) + ": the map's tilesets come to more than " +
           std::to_string(MaxTiledTilesetBytes >> 20) + " MiB");
    auto Fresh = std::make_shared<TTilesetBody>();
    ParseExternalTileset(*Fresh, Text, Source);
    Body = std::move(Fresh);
  }
  T.Body = Body;
}

// An embedded tileset, read by Read into a body of its own.
template <class F>
std::shared_ptr<const TTilesetBody> EmbeddedTileset(F&& Read) {
  auto Body = std::make_shared<TTilesetBody>();
  Read(*Body);
  return Body;
}

std::vector<std::uint32_t> XmlLayerData(const pugi::xml_node& Data, std::size_t Cells,
                                        const std::string& Layer) {
  if (!Data)
    Fail("layer " + Quoted(Layer) + " has no data");
  if (Data.child("chunk"))
    Fail("layer " + Quoted(Layer) + " is stored in chunks (an infinite map)");
  std::string Encoding = Data.attribute("encoding").value();
  if (Encoding == "csv")
    return DecodeCsv(Data.text().get(), Cells, Layer);
  if (Encoding == "base64")
    return DecodeBinaryData(Data.text().get(), Data.attribute("compression").value(), Cells, Layer);
  if (!Encoding.empty())
    Fail("layer " + Quoted(Layer) + ": unknown encoding " + Quoted(Encoding));
  std::vector<std::uint32_t> Gids;
  for (pugi::xml_node Tile : Data.children("tile")) {
    if (Gids.size() == Cells)
      Fail("layer " + Quoted(Layer) + ": holds more tiles than the map has cells");
    Gids.push_back(TileNumber(XmlNumber(Tile, "gid", 0, "layer " + Quoted(Layer) + " tile"),
                              "layer " + Quoted(Layer) + " tile"));
  }
  if (Gids.size() != Cells)
    FailTileCount(Gids.size(), Cells, Layer);
  return Gids;
}

// The way thousands are written in a note: 5,592,317.
std::string Grouped(std::size_t N) {
  std::string Digits = std::to_string(N), S;
  for (std::size_t I = 0; I < Digits.size(); ++I) {
    if (I > 0 && (Digits.size() - I) % 3 == 0)
      S += ',';
    S += Digits[I];
  }
  return S;
}

// Notes the layer Name of kind Kind ("tile", "object", ...) left out.
void NoteIgnored(TIgnoredLayers& Ignored, const std::string& Kind, const std::string& Name) {
  if (Ignored.Count++ < ShownIgnoredLayers)
    Ignored.Warnings.push_back("ignored " + Kind + " layer " + Quoted(Name) +
                               " (the game reads only the tile layers \"pictures\" and " +
                               "\"blocks\")");
}

// The one line for the ignored layers past the first few.
void FinishIgnored(const TIgnoredLayers& Ignored) {
  if (Ignored.Count > ShownIgnoredLayers) {
    std::size_t More = Ignored.Count - ShownIgnoredLayers;
    Ignored.Warnings.push_back("and " + Grouped(More) + " more ignored " +
                               (More == 1 ? "layer" : "layers"));
  }
}

// True when the game reads the layer Name of kind Kind.
bool IsWantedLayer(const std::string& Name, const std::string& Kind) {
  return Kind == "tile" && (Name == TiledPictureLayer || Name == TiledBlockLayer);
}

// Keeps the tile layer when the game reads it; a note for any other. A
// second layer of one name is refused before its data is decoded.
bool WantedLayer(const TTiledMap& T, const std::string& Name, const char* Kind,
                 TIgnoredLayers& Ignored) {
  if (IsWantedLayer(Name, Kind)) {
    for (const TTileLayer& L : T.Layers)
      if (L.Name == Name)
        Fail("the map has two tile layers named " + Quoted(Name));
    return true;
  }
  NoteIgnored(Ignored, Kind, Name);
  return false;
}

void CheckHeader(const TTiledMap& T);

// Refuses one more tileset past the most a map may list, before it is read.
void CheckTilesetCount(const TTiledMap& T) {
  if (T.Tilesets.size() == MaxTilesets)
    Fail("the map lists more than " + std::to_string(MaxTilesets) + " tilesets");
}

// Takes the map's size attributes through Number (0 when absent) and checks
// them, before any layer is decoded; the map's cell count.
std::size_t ReadSizes(TTiledMap& T, const std::function<long long(const char*)>& Number) {
  T.Infinite = Number("infinite") != 0;
  T.Width = Number("width");
  T.Height = Number("height");
  T.TileWidth = Number("tilewidth");
  T.TileHeight = Number("tileheight");
  CheckHeader(T);
  return std::size_t(T.Width * T.Height);
}

TTiledMap ReadTmx(const std::string& Text, TTilesetFiles& Files, TIgnoredLayers& Ignored) {
  pugi::xml_document Doc = ParseXml(Text, "the map");
  pugi::xml_node Map = Doc.child("map");
  if (!Map)
    Fail("the file holds no Tiled <map>");
  TTiledMap T;
  T.Orientation = Map.attribute("orientation").as_string("orthogonal");
  std::size_t Cells =
      ReadSizes(T, [&Map](const char* Key) { return XmlNumber(Map, Key, 0, "map"); });
  for (pugi::xml_node N : Map.children()) {
    std::string Kind = N.name();
    std::string Name = N.attribute("name").value();
    if (Kind == "tileset") {
      CheckTilesetCount(T);
      TTileset Set;
      Set.FirstGid = TileNumber(XmlNumber(N, "firstgid", 0, "tileset"), "tileset first id");
      if (N.attribute("source"))
        ReadExternalTileset(Set, N.attribute("source").value(), Files);
      else
        Set.Body = EmbeddedTileset([&N](TTilesetBody& B) { ReadXmlTileset(B, N); });
      T.Tilesets.push_back(std::move(Set));
    } else if (Kind == "layer") {
      if (WantedLayer(T, Name, "tile", Ignored))
        T.Layers.push_back({Name, XmlLayerData(N.child("data"), Cells, Name)});
    } else if (Kind == "objectgroup") {
      WantedLayer(T, Name, "object", Ignored);
    } else if (Kind == "imagelayer") {
      WantedLayer(T, Name, "image", Ignored);
    } else if (Kind == "group") {
      WantedLayer(T, Name, "group", Ignored);
    }
  }
  return T;
}

// ---- JSON ------------------------------------------------------------------------

// The whole number V, named What; one from 2^63 to 2^64 - 1 (which the JSON
// reader keeps unsigned) is out of range, as it is in TMX.
long long JsonWhole(const json& V, const std::string& What) {
  if (V.is_number_unsigned() && V.get<std::uint64_t>() > std::uint64_t(INT64_MAX))
    Fail(What + " is out of range: " + Quoted(V.dump()));
  return V.get<long long>();
}

long long JsonNumber(const json& J, const char* Key, long long Default, const std::string& What) {
  auto It = J.find(Key);
  if (It == J.end())
    return Default;
  if (It->is_number_integer())
    return JsonWhole(*It, What + " " + Key);
  if (It->is_boolean())
    return It->get<bool>() ? 1 : 0;
  Fail(What + " " + Key + " is not a whole number");
}

std::string JsonString(const json& J, const char* Key) {
  auto It = J.find(Key);
  return It != J.end() && It->is_string() ? It->get<std::string>() : std::string();
}

void ReadJsonTileset(TTilesetBody& T, const json& J) {
  T.Name = JsonString(J, "name");
  std::string What = "tileset " + Quoted(T.Name);
  T.Collection = !J.contains("image");
  T.TileCount = TileNumber(JsonNumber(J, "tilecount", 0, What), What + " tile count");
  auto Tiles = J.find("tiles");
  if (Tiles == J.end() || !Tiles->is_array())
    return;
  T.Tiles.reserve(Tiles->size());
  for (const json& Tile : *Tiles) {
    if (!Tile.is_object())
      Fail(What + " lists a tile that is not an object");
    std::uint32_t Id = TileNumber(JsonNumber(Tile, "id", -1, What + " tile"), What + " tile");
    std::string TileWhat = What + " tile " + std::to_string(Id);
    std::optional<int> V;
    auto Props = Tile.find("properties");
    if (Props != Tile.end() && Props->is_array())
      for (const json& P : *Props)
        if (P.is_object() && JsonString(P, "name") == TiledValueProperty)
          V = LevelValue(JsonNumber(P, "value", 0, TileWhat), TileWhat);
    if (V || T.Collection)
      T.Tiles.emplace_back(Id, V ? *V : LevelValue(Id, TileWhat));
  }
  SortTiles(T);
}

std::vector<std::uint32_t> JsonLayerData(const json& L, std::size_t Cells,
                                         const std::string& Layer) {
  if (L.contains("chunks"))
    Fail("layer " + Quoted(Layer) + " is stored in chunks (an infinite map)");
  auto Data = L.find("data");
  if (Data == L.end())
    Fail("layer " + Quoted(Layer) + " has no data");
  if (Data->is_string())
    return DecodeBinaryData(Data->get_ref<const std::string&>(), JsonString(L, "compression"),
                            Cells, Layer);
  if (!Data->is_array())
    Fail("layer " + Quoted(Layer) + ": its data is neither a list nor base64");
  if (Data->size() != Cells)
    FailTileCount(Data->size(), Cells, Layer);
  std::vector<std::uint32_t> Gids;
  Gids.reserve(Cells);
  for (const json& G : *Data) {
    if (!G.is_number_integer())
      Fail("layer " + Quoted(Layer) + ": a tile is not a whole number");
    Gids.push_back(TileNumber(JsonWhole(G, "layer " + Quoted(Layer) + ": a tile"),
                              "layer " + Quoted(Layer) + " tile"));
  }
  return Gids;
}

// The kind of a JSON layer of type Type, as the notes name it.
const char* JsonLayerKind(const std::string& Type) {
  if (Type == "tilelayer")
    return "tile";
  if (Type == "objectgroup")
    return "object";
  if (Type == "imagelayer")
    return "image";
  return "group";
}

// Keys of the map and of its layers the import reads; the parser drops the
// rest as it goes.
bool ReadMapKey(const std::string& Key) {
  for (const char* K : {"orientation", "infinite", "width", "height", "tilewidth", "tileheight",
                        "tilesets", "layers"})
    if (Key == K)
      return true;
  return false;
}
bool ReadLayerKey(const std::string& Key) {
  for (const char* K : {"type", "name", "data", "chunks", "compression"})
    if (Key == K)
      return true;
  return false;
}

// Parses the map Text, leaving out, as soon as each is parsed, every layer
// the game does not read (with its note), so a map of millions of empty
// layers never stands whole in memory.
json ParseJsonMap(const std::string& Text, TIgnoredLayers& Ignored) {
  std::string MapKey; // the map's key whose value is being parsed
  auto Keep = [&](int Depth, json::parse_event_t Event, json& Parsed) {
    if (Event == json::parse_event_t::key && Depth == 1) {
      MapKey = Parsed.get<std::string>();
      return ReadMapKey(MapKey);
    }
    if (MapKey != "layers")
      return true;
    if (Event == json::parse_event_t::key && Depth == 3)
      return ReadLayerKey(Parsed.get<std::string>());
    if (Event == json::parse_event_t::object_end && Depth == 2) {
      std::string Kind = JsonLayerKind(JsonString(Parsed, "type"));
      std::string Name = JsonString(Parsed, "name");
      if (IsWantedLayer(Name, Kind))
        return true;
      NoteIgnored(Ignored, Kind, Name);
      return false;
    }
    return true;
  };
  return json::parse(Text, Keep, false);
}

TTiledMap ReadTmj(const std::string& Text, TTilesetFiles& Files, TIgnoredLayers& Ignored) {
  json J = ParseJsonMap(Text, Ignored);
  if (J.is_discarded())
    Fail("the map is not valid JSON");
  if (!J.is_object())
    Fail("the file holds no Tiled map");
  TTiledMap T;
  if (J.contains("orientation"))
    T.Orientation = JsonString(J, "orientation");
  std::size_t Cells = ReadSizes(T, [&J](const char* Key) { return JsonNumber(J, Key, 0, "map"); });
  auto Sets = J.find("tilesets");
  if (Sets != J.end() && Sets->is_array())
    for (const json& S : *Sets) {
      if (!S.is_object())
        Fail("the map lists a tileset that is not an object");
      CheckTilesetCount(T);
      TTileset Set;
      Set.FirstGid = TileNumber(JsonNumber(S, "firstgid", 0, "tileset"), "tileset first id");
      if (S.contains("source"))
        ReadExternalTileset(Set, JsonString(S, "source"), Files);
      else
        Set.Body = EmbeddedTileset([&S](TTilesetBody& B) { ReadJsonTileset(B, S); });
      T.Tilesets.push_back(std::move(Set));
    }
  // The parse kept only the layers the game reads (and anything that is no
  // layer at all).
  auto Layers = J.find("layers");
  if (Layers != J.end() && Layers->is_array())
    for (const json& L : *Layers) {
      if (!L.is_object())
        Fail("the map lists a layer that is not an object");
      std::string Name = JsonString(L, "name");
      if (WantedLayer(T, Name, "tile", Ignored))
        T.Layers.push_back({Name, JsonLayerData(L, Cells, Name)});
    }
  return T;
}

// ---- What the game can take ------------------------------------------------------

void CheckHeader(const TTiledMap& T) {
  if (T.Orientation != "orthogonal")
    Fail("the map is " + T.Orientation + "; the game's levels are orthogonal");
  if (T.Infinite)
    Fail("the map is infinite; give it a fixed size (Map Properties, Infinite off)");
  const std::string Allowed = " (1 to " + std::to_string(MaxMapSide) + " allowed)";
  if (T.Width < 1 || T.Width > MaxMapSide)
    Fail("the map is " + std::to_string(T.Width) + " columns wide" + Allowed);
  if (T.Height < 1 || T.Height > MaxMapSide)
    Fail("the map is " + std::to_string(T.Height) + " rows high" + Allowed);
  if (T.Width % ViewCols != 0)
    Fail("the map is " + std::to_string(T.Width) + " columns wide; the game wants a multiple of " +
         std::to_string(ViewCols) + " (its view would run past the end)");
  if (T.TileWidth != CellSize || T.TileHeight != CellSize)
    Fail("the map's tiles are " + std::to_string(T.TileWidth) + " x " +
         std::to_string(T.TileHeight) + " pixels; the game's cells are " +
         std::to_string(CellSize) + " x " + std::to_string(CellSize));
}

// The level value of the tile Gid in the layer Layer at (Col, Row), whose
// tiles must come from the tileset named Tileset.
int CellValue(const TTiledMap& T, std::uint32_t Gid, const std::string& Layer, const char* Tileset,
              long long Col, long long Row) {
  std::string Where = "layer " + Quoted(Layer) + ", column " + std::to_string(Col) + ", row " +
                      std::to_string(Row) + ": ";
  if (Gid & FlipBits)
    Fail(Where + "a flipped or rotated tile (the game draws tiles only as they are)");
  const TTileset* Set = nullptr;
  for (const TTileset& S : T.Tilesets)
    if (S.FirstGid >= 1 && S.FirstGid <= Gid && (!Set || S.FirstGid > Set->FirstGid))
      Set = &S;
  if (!Set)
    Fail(Where + "tile " + std::to_string(Gid) + " belongs to no tileset");
  const TTilesetBody& Body = *Set->Body;
  if (Body.Name != Tileset)
    Fail(Where + "a tile of the tileset " + Quoted(Body.Name) + "; this layer takes tiles of " +
         Quoted(Tileset) + " only");
  std::uint32_t Id = Gid - Set->FirstGid;
  auto It = std::lower_bound(Body.Tiles.begin(), Body.Tiles.end(), Id,
                             [](const auto& Tile, std::uint32_t V) { return Tile.first < V; });
  if (It != Body.Tiles.end() && It->first == Id)
    return It->second;
  if (Body.Collection || Id >= Body.TileCount)
    Fail(Where + "tile " + std::to_string(Id) + " is not in the tileset " + Quoted(Tileset));
  return LevelValue(Id, Where + "tile " + std::to_string(Id));
}

void FillLayer(TLayer& Out, const TTiledMap& T, const char* Name, const char* Tileset, int Empty) {
  const TTileLayer* Found = nullptr;
  for (const TTileLayer& L : T.Layers)
    if (L.Name == Name) {
      Found = &L;
    }
  if (!Found)
    Fail("the map has no tile layer named " + Quoted(Name));
  for (long long R = 0; R < T.Height; ++R)
    for (long long C = 0; C < T.Width; ++C) {
      std::uint32_t Gid = Found->Gids[std::size_t(R * T.Width + C)];
      Out[std::size_t(C)][std::size_t(R)] =
          std::int16_t(Gid == 0 ? Empty : CellValue(T, Gid, Name, Tileset, C, R));
    }
}

std::string ReadWhole(const std::string& Name) {
  TFileBytes Bytes = ReadFileBytes(Name, MaxTiledFileSize + 1);
  if (Bytes.Size > MaxTiledFileSize)
    Fail(Quoted(Name) + " is larger than " + std::to_string(MaxTiledFileSize >> 20) + " MiB");
  return std::string(reinterpret_cast<const char*>(Bytes.Data.get()), Bytes.Size);
}

} // namespace

void ReadTiledMapFrom(TMap& M, const std::string& Text, bool Json, const TTiledFileOpener& Open,
                      std::vector<std::string>& Warnings) {
  TTilesetFiles Files{Open, {}, 0};
  TIgnoredLayers Ignored{Warnings, 0};
  TTiledMap T = Json ? ReadTmj(Text, Files, Ignored) : ReadTmx(Text, Files, Ignored);
  FinishIgnored(Ignored);
  TMap Level;
  InitMap(Level, int(T.Width), int(T.Height));
  FillLayer(Level.Pics, T, TiledPictureLayer, TiledPictureTileset, -1);
  FillLayer(Level.Blocks, T, TiledBlockLayer, TiledBlockTileset, 0);
  M = std::move(Level);
}

void ReadTiledMap(TMap& M, const std::string& Text, bool Json, const TTiledFileReader& ReadFile,
                  std::vector<std::string>& Warnings) {
  // Names that differ only in spelling ("./a.tsx", "a.tsx") are one file.
  auto Open = [&ReadFile](const std::string& Name) -> std::optional<TTiledFile> {
    std::optional<std::string> Bytes = ReadFile(Name);
    if (!Bytes)
      return std::nullopt;
    auto Held = std::make_shared<std::string>(std::move(*Bytes));
    return TTiledFile{std::filesystem::path(Name).lexically_normal().generic_string(),
                      [Held] { return std::move(*Held); }};
  };
  ReadTiledMapFrom(M, Text, Json, Open, Warnings);
}

void LoadTiledMap(TMap& M, const std::string& FileName, std::vector<std::string>& Warnings) {
  std::string Text = ReadWhole(FileName);
  std::string Folder = FolderOf(FileName);
  auto Open = [&Folder](const std::string& Name) {
    return OpenTiledFile(SystemPath(!Name.empty() && Name[0] == '/' ? Name : Folder + Name));
  };
  ReadTiledMapFrom(M, Text, IsTiledJsonName(FileName), Open, Warnings);
}
