// The Tiled parts of tilewalk-level in the Windows build. Debian has no XML
// library built for Windows, so that build reads and writes no Tiled map: a
// .tmx or .tmj, or --to-tiled, is refused with an error saying so. The
// game's own level format, --picture and --to-map work as on Linux.
#include "app/tiled.h"

#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

[[noreturn]] void NoTiled() {
  throw ETiledError("this Windows build of tilewalk-level reads and writes no Tiled maps; the "
                    "Linux build does");
}

bool EndsWithName(const std::string& S, std::string_view Tail) {
  return S.size() >= Tail.size() &&
         std::equal(Tail.begin(), Tail.end(), S.end() - std::ptrdiff_t(Tail.size()),
                    [](char A, char B) { return A == std::tolower((unsigned char)B); });
}

} // namespace

bool IsTiledMapName(const std::string& FileName) {
  return EndsWithName(FileName, ".tmx") || EndsWithName(FileName, ".tmj");
}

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

void WriteWholeFile(const std::string& Path, const std::string& Bytes) {
  WriteFileBytes(SystemPath(Path),
                 std::span(reinterpret_cast<const std::uint8_t*>(Bytes.data()), Bytes.size()));
}

std::string FolderOf(const std::string& FileName) {
  // Either separator: Windows names keep their backslashes.
  std::string::size_type Slash = FileName.find_last_of("/\\");
  return Slash == std::string::npos ? std::string() : FileName.substr(0, Slash + 1);
}
