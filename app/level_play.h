// SPDX-License-Identifier: Zlib
// The level named on the game's command line: read as a level file or a
// Tiled map, its pictures taken from beside it or from the game's own
// folder, and read again each time it is saved while it is played.
#pragma once

#include "engine/engn.h"

#include <string>

// Reads the level file FileName into M (layers empty): a Tiled map (.tmx,
// .tmj) through the Tiled reader, its notes on standard error as lines
// "tilewalk: FILE: warning: NOTE", any other name with LoadMap. Raises as
// those do, each error carrying FileName for the line on standard error.
void ReadLevelFile(TMap& M, const std::string& FileName);

// The folder the pictures of the level at LevelPath (a full path) come
// from: the level's own folder when it has a Data folder, else Program.
std::string PicturesFolder(const std::string& LevelPath, const std::string& Program);

// Before the main form is made: start-up reads the level file Name (relative
// to the working folder) instead of MainMap.map, and the pictures folder
// (PicturesFolder) becomes the working folder and the program's folder, as
// the game's own folder is when it plays MainMap.map. False, after a line on
// standard error, when that folder cannot be entered.
bool PlayLevelFile(const std::string& Name);

// Once the main form is made: while the level PlayLevelFile named is played,
// a save of it reloads it (ReloadLevel) within a few tenths of a second, and
// a save that cannot be read shows its error, every time, and the level
// played so far goes on. Nothing when no level was named or start-up failed;
// a line on standard error when the system will not watch the level's folder.
void WatchLevelFile();

// Stops watching and forgets the level named (tests that play several).
void ResetLevelPlay();
