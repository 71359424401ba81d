// SPDX-License-Identifier: Zlib
#include "engine/engn.h"

#include "platform/files.h"

// Keeps the whole strip in Sheet and copies one frame at a time into the small Frame bitmap for
// drawing; a missing file leaves S as it was.
void LoadSprite(TSprite& S, const std::string& FileName, int LastFrame, int FrameW, int FrameH) {
  if (!FileExists(ProgramFile(FileName)))
    return;
  S.Sheet = std::make_unique<TBitmap>();
  S.Sheet->LoadFromFile(FileName);
  MakeSpriteFrame(S, LastFrame, FrameW, FrameH);
}

// Sheet must already be loaded, because the key colour is read from its pixel (3, 1).
void MakeSpriteFrame(TSprite& S, int LastFrame, int FrameW, int FrameH) {
  S.Frame = std::make_unique<TBitmap>();
  S.Frame->TransparentColor = S.Sheet->Canvas.Pixel(3, 1);
  S.Frame->Transparent = true;
  S.FrameW = FrameW;
  S.FrameH = FrameH;
  S.Frame->SetWidth(FrameW);
  S.Frame->SetHeight(FrameH);
  S.LastFrame = LastFrame;
}

void DrawSprite(TSprite& S, int X, int Y) {
  if (!S.Frame)
    return;
  TCanvas& C = S.Frame->Canvas;
  C.FillRect(C.ClipRect());
  // Rewritten before every draw, so the keyed pixels are those of this frame.
  int SX = S.FrameW * S.CurFrame;
  // Frames lie side by side in one row: at width 25, frame 2 starts at X 50.
  C.CopyRect(Rect(0, 0, S.FrameW, S.FrameH), S.Sheet->Canvas, Rect(SX, 0, SX + S.FrameW, S.FrameH));
  DrawToBuffer(X, Y, S.Frame.get());
  if (S.CurFrame == S.LastFrame)
    S.CurFrame = 0;
}
