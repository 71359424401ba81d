// The Tiled export in the Windows build. Debian has no XML library built for
// Windows, so that build writes no Tiled map: --to-tiled is refused with an
// error saying so. It reads Tiled's JSON maps as the Linux build does, and
// no XML ones (win32/xml_absent.cpp).
#include "app/tiled.h"

void WriteTiledMap(const TMap&, const std::string&) {
  throw ETiledError("this Windows build of tilewalk-level writes no Tiled maps and reads only "
                    "JSON ones (.tmj); the Linux build does both");
}
