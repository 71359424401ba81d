// Feeds arbitrary bytes to the Tiled map import, as TMX and as JSON (the
// first byte picks which), with an external tileset that is the rest of the
// input too, so the tileset readers see the same bytes. Every input must load
// to a record of the size it claims or raise one of our errors.
#include "app/tiled.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size == 0)
    return 0;
  bool Json = Data[0] & 1;
  std::string Text(reinterpret_cast<const char*>(Data + 1), Size - 1);
  TMap M;
  std::vector<std::string> Warnings;
  try {
    ReadTiledMap(
        M, Text, Json,
        [&Text](const std::string& Name) -> std::optional<std::string> {
          if (Name == TiledTilesetFile)
            return Text;
          return std::nullopt;
        },
        Warnings);
  } catch (const Exception&) {
    return 0;
  }
  std::size_t Cols = std::size_t(M.LastCol) + 1, Rows = std::size_t(M.LastRow) + 1;
  if (M.Pics.size() != Cols || M.Blocks.size() != Cols || Cols > MaxMapSide)
    std::abort();
  for (std::size_t C = 0; C < Cols; ++C)
    if (M.Pics[C].size() != Rows || M.Blocks[C].size() != Rows || Rows > MaxMapSide)
      std::abort();
  return 0;
}
