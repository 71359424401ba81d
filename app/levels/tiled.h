// SPDX-License-Identifier: Zlib
// Levels as Tiled maps: the export to a .tmx with its tilesets, the import of
// a .tmx or .tmj a level maker saved, and the game's own level format written
// back. Tiled's files are untrusted input like a level file: every fault is
// an ETiledError naming the problem, never a crash or an unbounded allocation.
#pragma once

#include "engine/engn.h"
#include "platform/errors.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A Tiled map (or one of its tilesets) the game cannot take, saying why.
class ETiledError : public Exception {
public:
  using Exception::Exception;
};

// Names the export and the import agree on.
constexpr const char* TiledPictureLayer = "pictures";   // tile layer of the picture slots
constexpr const char* TiledBlockLayer = "blocks";       // tile layer of the block values
constexpr const char* TiledPictureTileset = "tilewalk"; // external tileset of the slots
constexpr const char* TiledBlockTileset = "solid";      // embedded tileset of the block values
constexpr const char* TiledTilesetFile = "tilewalk.tsx";
constexpr const char* TiledProjectFile = "tilewalk.tiled-project"; // with "Play in tilewalk"
constexpr const char* TiledValueProperty = "value"; // a tile's level value when not its id

// Largest Tiled file (map or tileset) the import reads.
constexpr std::size_t MaxTiledFileSize = 16u << 20;
// Most tileset bytes, all files together, one map may pull in.
constexpr std::size_t MaxTiledTilesetBytes = 64u << 20;

// True when FileName ends in ".tmx" or ".tmj" (any case): a Tiled map.
bool IsTiledMapName(const std::string& FileName);
// True when FileName ends in ".tmj" (any case): a Tiled map saved as JSON.
bool IsTiledJsonName(const std::string& FileName);

// Writes M as the Tiled map OutName, with "tilewalk.tsx" and the block and
// placeholder pictures beside it; the tileset names the tile pictures in the
// "Data" folder beside OutName, each one the game keys (on its pixel (1, 1))
// as a PNG copy beside OutName with that colour made clear, written anew by
// every export; and the Tiled project "tilewalk.tiled-project", whose
// command "Play in tilewalk" (F5) saves the map and runs "tilewalk" on it.
// Raises EFOpenError when a file cannot be written, as TBitmap does for a
// broken tile picture.
void WriteTiledMap(const TMap& M, const std::string& OutName);

// Gives the bytes of a file a map names (a tileset), relative to the map's
// folder; nullopt when there is no such file.
using TTiledFileReader = std::function<std::optional<std::string>(const std::string& Name)>;

// Reads the Tiled map Text (Json: Tiled's JSON, otherwise TMX) into M, whose
// layers are empty; external tilesets come from ReadFile, one name however
// spelt ("a.tsx", "./a.tsx") parsed once. Parts of the map the game has no
// use for (extra layers, object layers) are left out, the first ten each
// with a line in Warnings, then one line "and N more ignored layers".
// Raises ETiledError, M untouched, for a map the game cannot take.
void ReadTiledMap(TMap& M, const std::string& Text, bool Json, const TTiledFileReader& ReadFile,
                  std::vector<std::string>& Warnings);

// A file a map names (a tileset), opened: Key tells which file it is (two
// spellings of one file's name give one key), Read gives its bytes (raising
// when they cannot be read or pass MaxTiledFileSize).
struct TTiledFile {
  std::string Key;
  std::function<std::string()> Read;
};

// Opens a file a map names, relative to the map's folder; nullopt when there
// is no such file.
using TTiledFileOpener = std::function<std::optional<TTiledFile>(const std::string& Name)>;

// As ReadTiledMap, the external tilesets opened through Open: each file
// (by its Key) is read and parsed once however often the map names it, and
// the map is refused once its tilesets pass MaxTiledTilesetBytes together.
void ReadTiledMapFrom(TMap& M, const std::string& Text, bool Json, const TTiledFileOpener& Open,
                      std::vector<std::string>& Warnings);

// Reads the Tiled map file FileName (".tmj" as JSON, otherwise TMX) with its
// tilesets from beside it. Raises EFOpenError for a file that cannot be read,
// ETiledError as ReadTiledMap.
void LoadTiledMap(TMap& M, const std::string& FileName, std::vector<std::string>& Warnings);

// Writes M in the game's level format as OutName, so LoadMap reads it back to
// the same record. Raises EFOpenError when it cannot be written.
void WriteLevelFile(const TMap& M, const std::string& OutName);

// ---- Files (level_files.cpp) -------------------------------------------------------

// The folder part of FileName as SystemPath spells it, with its trailing
// separator, or "" for none.
std::string FolderOf(const std::string& FileName);
// Writes Bytes as the whole file Path, whole or not at all as WriteFileBytes
// does. Raises EFOpenError ("Cannot create file ...") when it cannot.
void WriteWholeFile(const std::string& Path, const std::string& Bytes);

// ---- Files the Tiled import and export own (tiled_files.cpp) ------------------------

// Opens the file Path (as the system spells it) for the import, keyed by the
// file itself (its device and inode), once: the open descriptor is checked
// to be a regular file and read, never waiting (a FIFO or a device is
// refused; a file that would block, as /proc/kmsg does, is an error), at
// most MaxTiledFileSize bytes. nullopt when there is no such file; an
// ETiledError naming Path for one that cannot be opened or read.
std::optional<TTiledFile> OpenTiledFile(const std::string& Path);

// Writes Bytes as the file Path (as the system spells it), whole or not at
// all, replacing whatever is at that name: a link there is itself replaced,
// never written through onto the file it names. For the files the export
// names for itself. Raises EFOpenError ("Cannot create file ...").
void ReplaceWholeFile(const std::string& Path, const std::string& Bytes);
