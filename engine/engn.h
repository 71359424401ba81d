// SPDX-License-Identifier: Zlib
// The engine: screen buffer, tile map and its file reader, tiles and sprite
// strips. It knows nothing of heroes or rules; the game owns every record and
// passes it in by reference. Errors of the platform pass through unchanged.
#pragma once

#include "platform/graphics.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// ---- Screen buffer -----------------------------------------------------------
// The one off-screen image every frame is composed in. InitBuffer first, then
// frames of ClearBuffer, DrawToBuffer and one ShowBuffer, FreeBuffer last.

extern std::unique_ptr<TBitmap> Buffer; // the off-screen image; absent until InitBuffer
extern int BufferW;                     // width given to InitBuffer
extern int BufferH;                     // height given to InitBuffer
extern TColor BufferColor;              // clear colour given to InitBuffer

// Creates the W x H buffer (white until the first clear) and records W, H, Color.
void InitBuffer(int W, int H, TColor Color);
// Fills the whole buffer with BufferColor.
void ClearBuffer();
// Draws Graphic (absent or empty: nothing) at (X, Y), as its own settings say.
void DrawToBuffer(int X, int Y, const TBitmap* Graphic);
// Draws the whole buffer, opaque, onto Canvas with its top-left corner at (X, Y).
void ShowBuffer(int X, int Y, TCanvas& Canvas);
// Releases the buffer image; the recorded sizes and colour stay.
void FreeBuffer();
// Puts the buffer, its sizes and colour back to their program-start values.
void ResetBuffer();
// The width given to InitBuffer.
int GetBufferWidth();
// The height given to InitBuffer.
int GetBufferHeight();

// ---- Tile map ------------------------------------------------------------------
// A level: two layers of 16-bit cells indexed [column][row].

using TLayer = std::vector<std::vector<std::int16_t>>;

struct TMap {
  int ViewCol = 0; // map column shown in the view's leftmost column
  int ViewRow = 0; // map row shown in the view's top row
  int LastCol = 0; // highest column index
  int LastRow = 0; // highest row index
  TLayer Pics;     // tile slot per cell, -1 empty
  TLayer Blocks;   // 1 solid, anything else free
};

// Largest column and row count a level may have.
constexpr int MaxMapSide = 256;

// True for the counts InitMap refuses as negative: a negative column count,
// or a negative row count with a column to size.
constexpr bool NegativeMapSize(int Cols, int Rows) {
  return Cols < 0 || (Rows < 0 && Cols >= 1);
}

// Sizes M to Cols x Rows (1 to 256 each): view (0, 0), pictures -1, blocks 0.
// Raises ERangeError, layers untouched, for a NegativeMapSize or a count
// above 256.
void InitMap(TMap& M, int Cols, int Rows);
// Reads the level file FileName (relative to the working directory) into M,
// whose layers are empty; other programs may read the file meanwhile but not
// write it. Raises EInOutError: 2 a missing file, 3 a missing folder, 4 too
// many open files, 5 access denied (a folder or a device too), 106 a
// malformed number or a count of 0 or above 256 (before anything is sized),
// the system's number for any other failure (StreamError in
// platform/files.h); ERangeError for negative counts; EOutOfResources when
// the system cannot give the memory; each error carries FileName
// (errors.h). M then holds what was stored before the failure.
void LoadMap(TMap& M, const std::string& FileName);

// ---- Tiles ---------------------------------------------------------------------
// One picture drawn into the view's cells, keyed on its own pixel (1, 1).

struct TTile {
  std::unique_ptr<TBitmap> Pic; // the picture; absent until loaded
  int Kind = 0;                 // the caller's tag
};

// Loads FileName into T when it exists in the program's folder (otherwise T
// stays as it was); the load itself resolves FileName against the working
// directory. A failing load raises and leaves T with an empty picture.
void LoadTileImage(TTile& T, const std::string& FileName, bool Transparent);
// Keys Pic the way a tile is drawn: on its own pixel (1, 1), left out only
// when Transparent.
void KeyTilePicture(TBitmap& Pic, bool Transparent);
// Releases T's picture, if any; Kind stays.
void FreeTile(TTile& T);

// ---- Sprite strips -------------------------------------------------------------
// An animation whose frames stand side by side in one strip, drawn one at a
// time through a transparent scratch image keyed on strip pixel (3, 1).

struct TSprite {
  std::unique_ptr<TBitmap> Sheet; // the strip; absent until loaded
  std::unique_ptr<TBitmap> Frame; // FrameW x FrameH scratch image; absent until loaded
  int FrameW = 0;                 // frame width
  int FrameH = 0;                 // frame height
  int LastFrame = 0;              // highest frame index
  int CurFrame = 0;               // frame the next draw shows
};

// Loads the strip FileName when it exists in the program's folder (otherwise
// S stays as it was); a failing load raises, leaving an empty Sheet, no Frame.
void LoadSprite(TSprite& S, const std::string& FileName, int LastFrame, int FrameW, int FrameH);
// Readies S to draw frames of its Sheet: a FrameW x FrameH scratch Frame keyed
// on sheet pixel (3, 1), and LastFrame.
void MakeSpriteFrame(TSprite& S, int LastFrame, int FrameW, int FrameH);
// Draws frame CurFrame into the buffer at (X, Y) and wraps CurFrame to 0 after
// LastFrame; the caller advances it. A sprite with no Frame draws nothing.
void DrawSprite(TSprite& S, int X, int Y);
