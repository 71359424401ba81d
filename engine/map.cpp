#include "engine/engn.h"

#include "platform/errors.h"

// Placeholder until the level reader lands.
void InitMap(TMap& M, int Cols, int Rows) {
  M.ViewCol = 0;
  M.ViewRow = 0;
  M.LastCol = Cols - 1;
  M.LastRow = Rows - 1;
  M.Pics.assign(Cols, std::vector<std::int16_t>(Rows, -1));
  M.Blocks.assign(Cols, std::vector<std::int16_t>(Rows, 0));
}

void LoadMap(TMap&, const std::string&) {
  throw EInOutError(2, "File not found");
}
