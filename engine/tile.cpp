#include "engine/engn.h"

#include "platform/files.h"

void LoadTileImage(TTile& T, const std::string& FileName, bool Transparent) {
  // The test looks in the program's folder, the load in the working
  // directory; when the game runs from its own folder both are one file.
  if (!FileExists(ProgramFile(FileName)))
    return;
  T.Pic = std::make_unique<TBitmap>();
  T.Pic->LoadFromFile(FileName);
  T.Pic->TransparentColor = T.Pic->Canvas.Pixel(1, 1);
  T.Pic->Transparent = Transparent;
}

void FreeTile(TTile& T) {
  Free(T.Pic);
}
