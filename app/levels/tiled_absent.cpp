// SPDX-License-Identifier: Zlib
// The Tiled part that a build without Debian's XML library lacks: the
// export. The Windows and web builds read Tiled's JSON maps as the Linux
// build does, and no XML ones (win32/xml_absent.cpp), and write none:
// --to-tiled is refused with an error saying so. The game's own level
// format, --picture and --to-map work as on Linux in both.
#include "app/levels/tiled.h"

void WriteTiledMap(const TMap&, const std::string&) {
#ifdef __EMSCRIPTEN__
  throw ETiledError("this Emscripten build of tilewalk-level writes no Tiled maps and reads only "
                    "JSON ones (.tmj); the Linux build does both");
#else
  throw ETiledError("this Windows build of tilewalk-level writes no Tiled maps and reads only "
                    "JSON ones (.tmj); the Linux build does both");
#endif
}
