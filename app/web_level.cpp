// SPDX-License-Identifier: Zlib
#include "app/web_level.h"

#include "app/levels/tiled.h"
#include "game/game.h"
#include "platform/files.h"

#include <cstdio>
#include <string>
#include <vector>

// Checks for the page's map once, at this call, so it has to run before the game loads its level;
// the reader's warnings go to stderr.
void UsePageLevel() {
  if (!FileExists(PageTiledLevel))
    return;
  LevelReader = [](TMap& M) {
    std::vector<std::string> Warnings;
    ReadingFile(PageTiledLevel, [&] { LoadTiledMap(M, PageTiledLevel, Warnings); });
    for (const std::string& W : Warnings)
      std::fprintf(stderr, "%s: warning: %s\n", PageTiledLevel, W.c_str());
  };
}
