// SPDX-License-Identifier: Zlib
#include "app/levels/level_picture.h"

#include "app/levels/tiled.h"
#include "game/layout.h"
#include "platform/bmp.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/graphics.h"

#include <array>
#include <memory>
#include <vector>

namespace {

// The tile picture of slot F beside the level, keyed as the game keys it;
// absent when the file is missing.
std::unique_ptr<TBitmap> LoadTilePicture(const std::string& Folder, const TTileSlot& F) {
  std::string Path = Folder + SystemPath(F.FileName);
  if (!FileExists(Path))
    return nullptr;
  auto Pic = std::make_unique<TBitmap>();
  Pic->LoadFromFile(Path);
  KeyTilePicture(*Pic, F.Transparent);
  return Pic;
}

} // namespace

void WriteLevelPicture(const TMap& M, const std::string& LevelName, const std::string& OutName) {
  std::string Folder = FolderOf(LevelName);
  std::array<std::unique_ptr<TBitmap>, TileSlots.size()> Tiles;
  for (std::size_t I = 0; I < TileSlots.size(); ++I)
    Tiles[I] = LoadTilePicture(Folder, TileSlots[I]);

  int Cols = int(M.Pics.size());
  int Rows = M.Pics.empty() ? 0 : int(M.Pics.front().size());
  TBitmap Picture; // white; SetSize refuses a level too large for one picture
  Picture.SetSize(Cols * CellSize, Rows * CellSize);
  for (int C = 0; C < Cols; ++C)
    for (int R = 0; R < Rows; ++R) {
      int Slot = M.Pics[C][R];
      if (Slot >= 0 && Slot < int(Tiles.size()))
        Picture.Canvas.Draw(C * CellSize, R * CellSize, Tiles[Slot]);
    }
  std::vector<std::uint8_t> Bytes =
      EncodeBmp24(Picture.Width(), Picture.Height(), Picture.Pixels());
  WriteFileBytes(SystemPath(OutName), Bytes);
}
