// The pictures a level's folder holds for the game, as the Tiled export and
// the level check name them (relative to the level's folder, '/' between).
#pragma once

#include <array>

struct TTileFile {
  const char* Name; // "Data/..." beside the level
  bool Transparent; // keyed on its pixel (1, 1); the platform is drawn opaque
};

// The picture slots 0 to 3; slot 4 holds no picture, every other value none.
constexpr std::array<TTileFile, 4> LevelTileFiles = {{
    {"Data/Tree.bmp", true},
    {"Data/Plat.bmp", false},
    {"Data/Cloud.bmp", true},
    {"Data/Finish.bmp", true},
}};

// Picture slots 0 to 4.
constexpr int LevelSlotCount = 5;

struct TStripFile {
  const char* Name; // "Data/..." beside the level
  const char* Shows;
  int Frames; // side by side, each HeroFrameSide square
};

// The hero's strips 1 to 4.
constexpr std::array<TStripFile, 4> HeroStripFiles = {{
    {"Data/MainHeroStep1.bmp", "walking left", 10},
    {"Data/MainHeroJump1.bmp", "jumping left", 9},
    {"Data/MainHeroStep2.bmp", "walking right", 10},
    {"Data/MainHeroJump2.bmp", "jumping right", 9},
}};

// Side of the hero's square frames in pixels.
constexpr int HeroFrameSide = 25;
