// SPDX-License-Identifier: Zlib
// The game's layout and assets, in one table: the sizes of cells, hero,
// view, window and marker, and the files behind every tile and strip slot.
// The game, the level tool and the tests all read these; none keeps a copy.
#pragma once

#include <array>
#include <cstddef>

// ---- Geometry ------------------------------------------------------------------

constexpr int CellSize = 50; // side of one level cell, in pixels
constexpr int HeroSize = 25; // side of the hero, and of every strip frame

constexpr int ViewCols = 16;                    // cells across the view
constexpr int ViewRows = 8;                     // cells down the view
constexpr int ViewWidth = ViewCols * CellSize;  // 800: the screen buffer and background
constexpr int ViewHeight = ViewRows * CellSize; // 400

constexpr int WindowWidth = 800;  // the borderless game window
constexpr int WindowHeight = 600; // a band above and below the view
constexpr int BandHeight = 100;   // window Y of the view's top row: the band above it

constexpr int MarkerSize = 25;   // the marker is a square this wide
constexpr int MarkerCentre = 12; // its cross runs through pixel (12, 12)
// A press at window (MarkX, MarkY) puts the marker's centre there: its
// top-left corner lands at buffer (MarkX - 12, MarkY - 112), the buffer
// starting BandHeight below the window's top.
constexpr int MarkerOffsetX = MarkerCentre;
constexpr int MarkerOffsetY = BandHeight + MarkerCentre;

constexpr int JumpLift = 80; // a jump lifts the hero this far at once
constexpr int FallStep = 5;  // a hero with nothing beneath it falls this far a frame

// ---- Tile slots ------------------------------------------------------------------

struct TTileSlot {
  const char* FileName; // the picture, named the Windows way
  bool Transparent;     // drawn keyed on its own pixel (1, 1)
  int Kind;             // the tag LoadTile stores
};

// Tile slots 0 to 3, the picture values of a level; slot 4 is never loaded.
constexpr std::array<TTileSlot, 4> TileSlots = {{
    {"Data\\Tree.bmp", true, 0},
    {"Data\\Plat.bmp", false, 1},
    {"Data\\Cloud.bmp", true, 0},
    {"Data\\Finish.bmp", true, 0},
}};
constexpr std::size_t TileSlotCount = TileSlots.size() + 1; // slots 0 to 4

// ---- Strip slots -----------------------------------------------------------------

struct TStripSlot {
  const char* FileName; // the strip of HeroSize frames, named the Windows way
  int LastFrame;        // highest frame index
};

constexpr int WalkLeftStrip = 1;  // HeroDir walking left
constexpr int WalkRightStrip = 3; // HeroDir walking right

// Strip slots 1 to 4 (slot 0 unused): walking and jumping, facing left, then
// right. The jumping strips are loaded but no rule ever shows them.
constexpr std::array<TStripSlot, 5> StripSlots = {{
    {nullptr, 0},
    {"Data\\MainHeroStep1.bmp", 9},
    {"Data\\MainHeroJump1.bmp", 8},
    {"Data\\MainHeroStep2.bmp", 9},
    {"Data\\MainHeroJump2.bmp", 8},
}};
