// SPDX-License-Identifier: Zlib
// The Tiled parts that a build without Debian's XML library or zlib lacks.
// The Windows build reads Tiled's JSON maps as the Linux build does, and no
// XML ones (win32/xml_absent.cpp), and writes none: --to-tiled is refused
// with an error saying so. The Emscripten build the unit tests run in Node
// reads and writes no Tiled map. The game's own level format, --picture and
// --to-map work as on Linux in both.
#include "app/levels/tiled.h"

#ifdef __EMSCRIPTEN__

namespace {

[[noreturn]] void NoTiled() {
  throw ETiledError("this Emscripten build of tilewalk-level reads and writes no Tiled maps; the "
                    "Linux build does");
}

} // namespace

void WriteTiledMap(const TMap&, const std::string&) {
  NoTiled();
}

void ReadTiledMap(TMap&, const std::string&, bool, const TTiledFileReader&,
                  std::vector<std::string>&) {
  NoTiled();
}

void ReadTiledMapFrom(TMap&, const std::string&, bool, const TTiledFileOpener&,
                      std::vector<std::string>&) {
  NoTiled();
}

void LoadTiledMap(TMap&, const std::string&, std::vector<std::string>&) {
  NoTiled();
}

#else

void WriteTiledMap(const TMap&, const std::string&) {
  throw ETiledError("this Windows build of tilewalk-level writes no Tiled maps and reads only "
                    "JSON ones (.tmj); the Linux build does both");
}

#endif
