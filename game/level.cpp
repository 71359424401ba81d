// SPDX-License-Identifier: Zlib
#include "game/game.h"

#include <algorithm>

TMap Map;
std::array<TTile, TileSlotCount> TileSet;
std::unique_ptr<TBitmap> BG;
int ViewLastCol = 0;
int ViewLastRow = 0;
TLevelReader LevelReader = ReadMainMap;

void ReadMainMap(TMap& M) {
  LoadMap(M, "MainMap.map");
}

void LoadTile(TTile& T, const std::string& FileName, bool Transparent, int Kind) {
  // Kind is kept even when the picture turns out to be missing.
  T.Kind = Kind;
  LoadTileImage(T, FileName, Transparent);
}

void LoadTiles() {
  for (std::size_t Slot = 0; Slot < TileSlots.size(); ++Slot)
    LoadTile(TileSet[Slot], TileSlots[Slot].FileName, TileSlots[Slot].Transparent,
             TileSlots[Slot].Kind);
}

void ResetLevel() {
  Map = TMap{};
  for (TTile& T : TileSet)
    T = TTile{};
  BG.reset();
  ViewLastCol = 0;
  ViewLastRow = 0;
  LevelReader = ReadMainMap;
}

void TMainForm::CreateBG() {
  if (!BG)
    return;
  TCanvas& C = BG->Canvas;
  // Every composition starts from white, so nothing of the previous screen
  // survives where the new one has empty cells.
  C.FillRect(Rect(0, 0, ViewWidth, ViewHeight));
  // Cells the map does not have (a view reaching past its last column or
  // row) stay white, as do values that name no tile slot.
  const long long Cols = static_cast<long long>(Map.Pics.size());
  for (int Col = 0; Col <= ViewLastCol; ++Col) {
    const long long MapCol = static_cast<long long>(Col) + Map.ViewCol;
    if (MapCol < 0 || MapCol >= Cols || MapCol > Map.LastCol)
      continue;
    const std::vector<std::int16_t>& Column = Map.Pics[static_cast<std::size_t>(MapCol)];
    const long long Rows = std::min<long long>(static_cast<long long>(Column.size()),
                                               static_cast<long long>(Map.LastRow) + 1);
    for (int Row = 0; Row <= ViewLastRow; ++Row) {
      const long long MapRow = static_cast<long long>(Row) + Map.ViewRow;
      if (MapRow < 0 || MapRow >= Rows)
        continue;
      const int Slot = Column[static_cast<std::size_t>(MapRow)];
      if (Slot < 0 || Slot >= static_cast<int>(TileSet.size()))
        continue;
      C.Draw(CellSize * Col, CellSize * Row, TileSet[static_cast<std::size_t>(Slot)].Pic.get());
    }
  }
}
