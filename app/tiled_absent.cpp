// The Tiled parts of tilewalk-level in the Windows build. Debian has no XML
// library built for Windows, so that build reads and writes no Tiled map: a
// .tmx or .tmj, or --to-tiled, is refused with an error saying so. The
// game's own level format, --picture and --to-map work as on Linux.
#include "app/tiled.h"

namespace {

[[noreturn]] void NoTiled() {
  throw ETiledError("this Windows build of tilewalk-level reads and writes no Tiled maps; the "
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
