// SPDX-License-Identifier: Zlib
// The spine of the game: the form's design, its three stage lists (each
// reads top to bottom in the order its stages run) and the reset to the
// program-start values.
#include "game/game.h"

std::unique_ptr<TMainForm> MainForm;

TMainForm::TMainForm() {
  Left = 192;
  Top = 114;
  Width = 870;
  Height = 640;
  Caption = "MainForm";
  Color = clBtnFace;
  Timer1.Interval = 33;
  Timer1.Enabled = true;
  Timer1.OnTimer = [this](TObject& S) { Timer1Timer(S); };
  Timers.push_back(&Timer1);
  OnCreate = [this](TObject& S) { FormCreate(S); };
  OnPaint = [this](TObject& S) { FormPaint(S); };
  OnMouseDown = [this](TObject& S, TMouseButton B, TShiftState Sh, int X, int Y) {
    FormMouseDown(S, B, Sh, X, Y);
  };
  OnClose = [this](TObject& S, TCloseAction& A) { FormClose(S, A); };
}

void TMainForm::FormCreate(TObject&) {
  MakeMarker();         // 1: the click marker
  HideMarker();         // 2: marker out of sight
  Color = clNavy;       // 3: window colour
  StartHero();          // 4: hero and walk start values
  BorderStyle = bsNone; // 5: borderless 800 x 600
  Width = WindowWidth;
  Height = WindowHeight;
  InitBuffer(ViewWidth, ViewHeight, clBlack); // 6: the screen buffer
  ViewLastCol = ViewCols - 1;                 // 7: the view
  ViewLastRow = ViewRows - 1;
  Map.ViewCol = 0;
  Map.ViewRow = 0;
  LoadTiles();                      // 8: tile slots 0 to 3
  LevelReader(Map);                 // 9: the level, "MainMap.map" unless named
  BG = std::make_unique<TBitmap>(); // 10: the background image
  BG->SetWidth(ViewWidth);
  BG->SetHeight(ViewHeight);
  CreateBG();        // 11: compose the first screen
  LoadHeroSprites(); // 12: hero strips 1 to 4
}

void TMainForm::FormPaint(TObject&) {
  _ReDraw();
}

void TMainForm::Timer1Timer(TObject&) {
  _ReDraw();
}

void TMainForm::_ReDraw() {
  ClearBuffer();                // 1: clear
  DrawToBuffer(0, 0, BG.get()); // 2: background
  DrawHero();                   // 3: hero frame, then advance
  DrawToBuffer(MarkX - MarkerOffsetX, MarkY - MarkerOffsetY, Marker.get()); // 4: marker
  MoveHero();                                                               // 5: motion step
  ShowBuffer(0, BandHeight, Canvas);                                        // 6: to the window
}

void TMainForm::FormClose(TObject&, TCloseAction&) {
  for (TTile& T : TileSet) // 1: tile pictures
    FreeTile(T);
  Free(BG);     // 2: background
  FreeBuffer(); // 3: screen buffer
}

void ResetGame() {
  MainForm.reset();
  ResetLevel();
  ResetHero();
  ResetMotion();
  ResetMouse();
  ResetBuffer();
}
