// The Tiled parts of tilewalk-level in the Windows build and in the
// Emscripten build the unit tests run in Node. Debian has its XML library
// and zlib built for Linux alone, so those builds read and write no Tiled
// map: a .tmx or .tmj, or --to-tiled, is refused with an error saying so.
// The game's own level format, --picture and --to-map work as on Linux.
#include "app/tiled.h"

namespace {

[[noreturn]] void NoTiled() {
#ifdef __EMSCRIPTEN__
  throw ETiledError("this Emscripten build of tilewalk-level reads and writes no Tiled maps; the "
                    "Linux build does");
#else
  throw ETiledError("this Windows build of tilewalk-level reads and writes no Tiled maps; the "
                    "Linux build does");
#endif
}

} // namespace

void WriteTiledMap(const TMap&, const std::string&) {
  NoTiled();
}

void ReadTiledMap(TMap&, const std::string&, bool, const TTiledFileReader&,
                  std::vector<std::string>&) {
  NoTiled();
}

void LoadTiledMap(TMap&, const std::string&, std::vector<std::string>&) {
  NoTiled();
}
