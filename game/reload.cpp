// SPDX-License-Identifier: Zlib
// A level read anew while it is played (its file saved again).
#include "game/game.h"

#include <utility>

void ReloadLevel() {
  // Read into a map of its own, so that a level that cannot be read leaves
  // the one played so far whole.
  TMap Fresh;
  LevelReader(Fresh);
  const int ViewCol = Map.ViewCol;
  Map = std::move(Fresh);
  // The view only ever stands on the first column of a screen, so a level
  // that still has that column still has the screen.
  if (ViewCol >= 0 && ViewCol <= Map.LastCol)
    Map.ViewCol = ViewCol;
  HideMarker();
  StartHero();
  InAir = false;
  for (TSprite& S : HeroSprites)
    S.CurFrame = 0;
  if (MainForm)
    MainForm->CreateBG();
}
