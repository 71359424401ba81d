// SPDX-License-Identifier: Zlib
// The level check: what the game will silently do with a level's folder
// (a missing picture skipped, a cut level's missing values read as 0, a
// short hero strip drawn white, ...), said before a player sees it.
#pragma once

#include <string>
#include <vector>

struct TFinding {
  bool Error = false; // the game cannot run the folder as it is; otherwise a warning
  std::string Text;   // one line, without "warning: " or "error: "
};

// Checks the level file LevelName (a .map, or a Tiled .tmx or .tmj) and the
// pictures in the "Data" folder beside it. A level that cannot be read is
// one error finding with the message the inspector would print.
std::vector<TFinding> CheckLevel(const std::string& LevelName);
