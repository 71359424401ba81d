// SPDX-License-Identifier: Zlib
// The game: the main window with its start-up, frame and close stages, the
// level and its background, the hero, its motion, and the mouse; its sizes
// and files are in layout.h. The game owns all state, calls the engine, and
// neither raises nor catches errors: the platform's event dispatch handles
// whatever the engine raises.
#pragma once

#include "engine/engn.h"
#include "game/layout.h"
#include "platform/forms.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

// ---- Main window (main_form.cpp) -----------------------------------------------

class TMainForm : public TForm {
public:
  // Applies the form's design: position, caption, Timer1 running, events.
  TMainForm();

  TTimer Timer1; // the frame clock, 33 ms

  // Runs the start-up stages.
  void FormCreate(TObject& Sender);
  // The window needs repainting: runs one frame.
  void FormPaint(TObject& Sender);
  // Runs the close stages; Action stays as the platform passed it.
  void FormClose(TObject& Sender, TCloseAction& Action);
  // A left press sets the walk target and the marker; a right press jumps.
  void FormMouseDown(TObject& Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  // Each tick of Timer1: runs one frame.
  void Timer1Timer(TObject& Sender);
  // One frame: clear, background, hero, marker, motion step, show.
  void _ReDraw();
  // Composes BG from the view's cells of the picture layer.
  void CreateBG();
};

extern std::unique_ptr<TMainForm> MainForm; // the main window, made by the program entry

// Puts every game and engine variable back to its program-start value
// (tests and drivers that run several games in one process), each module
// through its own reset below.
void ResetGame();

// ---- Level and background (level.cpp) -----------------------------------------

extern TMap Map;                                 // the level
extern std::array<TTile, TileSlotCount> TileSet; // tile slots 0 to 4; slot 4 never loaded
extern std::unique_ptr<TBitmap> BG;              // the composed background of the view, 800 x 400
extern int ViewLastCol;                          // last view column index, 15
extern int ViewLastRow;                          // last view row index, 7

// Reads a level into M (whose layers are empty), raising as LoadMap does.
using TLevelReader = std::function<void(TMap& M)>;
// Start-up stage 9 reads the level through this: ReadMainMap unless the
// program entry sets another (a level named on the command line).
extern TLevelReader LevelReader;

// Reads the level file "MainMap.map" from the working folder with LoadMap.
void ReadMainMap(TMap& M);
// Stores Kind in T, then loads its picture with LoadTileImage.
void LoadTile(TTile& T, const std::string& FileName, bool Transparent, int Kind);
// Loads tile slots 0 to 3 from their pictures (TileSlots).
void LoadTiles();
// Puts the level, the tiles, BG, the view and LevelReader back to their
// program-start values.
void ResetLevel();

// ---- Level read anew (reload.cpp) -----------------------------------------------

// Reads the level again through LevelReader and plays it as if just started:
// the view stays on its screen when the new level still has that column,
// otherwise it goes back to the first; the hero and the marker get their
// start-up values again, and BG is composed anew. Raises what LevelReader
// raises, with the level played so far left as it was.
void ReloadLevel();

// ---- Hero (hero.cpp) -------------------------------------------------------------

extern std::array<TSprite, StripSlots.size()> HeroSprites; // strip slots 1 to 4 (0 unused)
extern int HeroX;                                          // buffer X of the hero's top-left pixel
extern int HeroY;                                          // buffer Y of the hero's top-left pixel
extern int HeroDir;    // strip slot drawn: 1 walking left, 3 right
extern int DrawnSlot;  // slot the last frame drew the hero from, 0 when it drew none
extern int DrawnFrame; // frame index the last frame drew

// Gives the hero and its walk their start values (start-up stage 4): facing
// right, GoLeft, at (0, 0), its target where it stands.
void StartHero();
// Loads the four hero strips into slots 1 to 4 (StripSlots).
void LoadHeroSprites();
// Puts the strips and the hero's variables back to their program-start values.
void ResetHero();
// Draws the hero's current frame at (HeroX, HeroY) and advances that strip.
void DrawHero();

// ---- Motion (motion.cpp) ---------------------------------------------------------

extern int TargetX; // buffer X the hero walks toward
extern bool GoLeft; // direction of the walk: true toward smaller X
extern bool InAir;  // the last motion step found nothing solid beneath the hero

// One pixel toward TargetX in the direction GoLeft gives.
void WalkHero();
// One motion step: fall-out, screen advance, right wall, left wall, ground.
void MoveHero();
// Puts the walk target, direction and InAir back to their program-start values.
void ResetMotion();

// ---- Mouse and marker (mouse.cpp) -----------------------------------------------

extern std::unique_ptr<TBitmap> Marker; // 25 x 25 cross at the last left press
extern int MarkX;                       // window X of the last left press
extern int MarkY;                       // window Y of the last left press

// Makes the marker: white, a black cross through pixel (12, 12).
void MakeMarker();
// Puts the marker out of sight (start-up stage 2): at (-25, -25).
void HideMarker();
// Releases the marker and puts the last press back to (0, 0).
void ResetMouse();
