// SPDX-License-Identifier: Zlib
#include "engine/engn.h"

#include "platform/files.h"

void LoadTileImage(TTile& T, const std::string& FileName, bool Transparent) {
  // The test looks in the program's folder, the load in the working
  // directory; when the game runs from its own folder both are one file.
  if (!FileExists(ProgramFile(FileName)))
    return;
  T.Pic = std::make_unique<TBitmap>();
  T.Pic->LoadFromFile(FileName);
  KeyTilePicture(*T.Pic, Transparent);
}

void KeyTilePicture(TBitmap& Pic, bool Transparent) {
  Pic.TransparentColor = Pic.Canvas.Pixel(1, 1);
  Pic.Transparent = Transparent;
}

void FreeTile(TTile& T) {
  Free(T.Pic);
}
