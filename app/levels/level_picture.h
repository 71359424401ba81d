// SPDX-License-Identifier: Zlib
// The whole level as one picture, CellSize pixels a cell, composed the way
// the game composes its background: white, then every cell's tile, column by
// column, each column top to bottom.
#pragma once

#include "engine/engn.h"

#include <string>

// Writes M as a 24-bit BMP file OutName, with the tile pictures of the
// game's tile slots taken from the "Data" folder beside the level file
// LevelName. A missing tile picture draws nothing; a broken one raises as
// TBitmap::LoadFromFile does.
// Raises EOutOfResources when the level is too large for one picture, and
// EFOpenError ("Cannot create file ...") when OutName cannot be written.
void WriteLevelPicture(const TMap& M, const std::string& LevelName, const std::string& OutName);
