// SPDX-License-Identifier: Zlib
// How the Tiled import's fuzz target reads one input, shared with the test
// that replays its corpus: the first byte picks the format (odd: JSON,
// otherwise TMX), and the rest is both the map and the external tileset
// "tilewalk.tsx" (however spelt: "./tilewalk.tsx" too), so the tileset
// readers see the same bytes.
#pragma once

#include "app/levels/tiled.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Reads the input Bytes (at least one byte) into M as ReadTiledMap does,
// raising what it raises.
inline void ReadTiledInput(TMap& M, std::string_view Bytes) {
  bool Json = Bytes[0] & 1;
  std::string Text(Bytes.substr(1));
  std::vector<std::string> Warnings;
  ReadTiledMap(
      M, Text, Json,
      [&Text](const std::string& Name) -> std::optional<std::string> {
        if (std::filesystem::path(Name).lexically_normal() == TiledTilesetFile)
          return Text;
        return std::nullopt;
      },
      Warnings);
}

// True when M, loaded from an input, is the size it claims and within
// MaxMapSide either way.
inline bool TiledInputRecordIsSane(const TMap& M) {
  std::size_t Cols = std::size_t(M.LastCol) + 1, Rows = std::size_t(M.LastRow) + 1;
  if (M.Pics.size() != Cols || M.Blocks.size() != Cols || Cols > MaxMapSide)
    return false;
  for (std::size_t C = 0; C < Cols; ++C)
    if (M.Pics[C].size() != Rows || M.Blocks[C].size() != Rows || Rows > MaxMapSide)
      return false;
  return true;
}
