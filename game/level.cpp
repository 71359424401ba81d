#include "game/game.h"

TMap Map;
std::array<TTile, 5> TileSet;
std::unique_ptr<TBitmap> BG;
int ViewLastCol = 0;
int ViewLastRow = 0;

void LoadTile(TTile& T, const std::string& FileName, bool Transparent, int Kind) {
  T.Kind = Kind;
  LoadTileImage(T, FileName, Transparent);
}

void LoadTiles() {}

void TMainForm::CreateBG() {}
