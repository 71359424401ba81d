// SPDX-License-Identifier: Zlib
// Small levels and pictures for the game's tests, built by the tests
// themselves: a level as rows of text, pictures as pixel lists (saved as BMP
// files through test_files.h where a test needs them on disk).
#pragma once

#include "game/game.h"
#include "tests/test_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

// A level drawn as text, one string per map row, one character per column:
// '#' solid with picture slot 1, '=' solid with no picture, '.' free and
// empty, a digit 0 to 4 free with that picture slot. All rows are as long as
// the first.
inline void BuildMap(const std::vector<std::string>& Rows) {
  const int Cols = static_cast<int>(Rows.front().size());
  InitMap(Map, Cols, static_cast<int>(Rows.size()));
  for (std::size_t R = 0; R < Rows.size(); ++R)
    for (int C = 0; C < Cols; ++C) {
      const char Ch = Rows[R][static_cast<std::size_t>(C)];
      Map.Blocks[C][R] = (Ch == '#' || Ch == '=') ? 1 : 0;
      Map.Pics[C][R] = Ch == '#' ? 1 : (Ch >= '0' && Ch <= '4') ? Ch - '0' : -1;
    }
}

// One screen (16 x 8) of flat ground in row 7, repeated Screens times.
inline std::vector<std::string> FlatLevel(int Screens = 1) {
  std::vector<std::string> Rows(8, std::string(16 * Screens, '.'));
  Rows[7] = std::string(16 * Screens, '#');
  return Rows;
}

// The program-start state with the view set up, a 800 x 400 buffer, a main
// form (the motion step recomposes the background through it) and BG.
inline void StartGame() {
  ResetGame();
  MainForm = std::make_unique<TMainForm>();
  InitBuffer(ViewWidth, ViewHeight, clBlack);
  ViewLastCol = ViewCols - 1;
  ViewLastRow = ViewRows - 1;
  HeroDir = WalkRightStrip;
  GoLeft = true;
  BG = std::make_unique<TBitmap>();
  BG->SetWidth(ViewWidth);
  BG->SetHeight(ViewHeight);
}

// A W x H picture, every pixel Fill.
inline std::vector<std::uint32_t> Solid(int W, int H, TColor Fill) {
  return std::vector<std::uint32_t>(static_cast<std::size_t>(W) * H, Fill);
}

// Paints the rectangle [X0, X1) x [Y0, Y1) of a W-wide picture.
inline void Paint(std::vector<std::uint32_t>& P, int W, int X0, int Y0, int X1, int Y1, TColor C) {
  for (int Y = Y0; Y < Y1; ++Y)
    for (int X = X0; X < X1; ++X)
      P[static_cast<std::size_t>(Y) * W + X] = C;
}

// Puts a W x H picture into tile slot Slot keyed the way the engine keys a
// loaded tile (its own pixel (1, 1)), drawn keyed when Transparent.
inline void InstallTile(int Slot, int W, int H, std::vector<std::uint32_t> P, bool Transparent) {
  TTile& T = TileSet[static_cast<std::size_t>(Slot)];
  T.Pic = std::make_unique<TBitmap>();
  T.Pic->Assign(W, H, std::move(P));
  KeyTilePicture(*T.Pic, Transparent);
}

// Puts a strip of LastFrame + 1 frames of 25 x 25 into hero slot Slot readied
// the way the engine readies a loaded strip (keyed on strip pixel (3, 1)).
inline void InstallStrip(int Slot, int LastFrame, std::vector<std::uint32_t> P) {
  TSprite& S = HeroSprites[static_cast<std::size_t>(Slot)];
  S.Sheet = std::make_unique<TBitmap>();
  S.Sheet->Assign(HeroSize * (LastFrame + 1), HeroSize, std::move(P));
  MakeSpriteFrame(S, LastFrame, HeroSize, HeroSize);
}

} // namespace fixture
