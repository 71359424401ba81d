#include "game/game.h"

std::unique_ptr<TBitmap> Marker;
int MarkX = 0;
int MarkY = 0;

void MakeMarker() {}

void TMainForm::FormMouseDown(TObject&, TMouseButton, TShiftState, int, int) {}
