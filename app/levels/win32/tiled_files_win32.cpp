// SPDX-License-Identifier: Zlib
// The tileset files of a Tiled map in the Windows build. A map names its
// tilesets, so each is read at most MaxTiledFileSize bytes through the
// platform's reader (regular files only, sharing them for reading), and
// is known by its full path, letter case folded as Windows folds it, so
// that ./a.tsj and ././A.tsj are one file read once.
#include "app/levels/tiled.h"

#include "platform/files.h"

#include <cctype>
#include <filesystem>
#include <system_error>

std::optional<TTiledFile> OpenTiledFile(const std::string& Path) {
  if (!FileExists(Path))
    return std::nullopt;
  std::error_code E;
  std::filesystem::path Full = std::filesystem::weakly_canonical(std::filesystem::u8path(Path), E);
  std::u8string Spelt = E ? std::u8string(Path.begin(), Path.end()) : Full.u8string();
  std::string Key(Spelt.begin(), Spelt.end());
  for (char& C : Key)
    C = char(std::tolower(static_cast<unsigned char>(C)));
  return TTiledFile{Key, [Path] {
                      TFileBytes B = ReadFileBytes(Path, MaxTiledFileSize + 1);
                      if (B.Size > MaxTiledFileSize)
                        throw ETiledError("tileset file \"" + Path + "\" is larger than " +
                                          std::to_string(MaxTiledFileSize >> 20) + " MiB");
                      return std::string(reinterpret_cast<const char*>(B.Data.get()), B.Size);
                    }};
}
