// SPDX-License-Identifier: Zlib
#include "engine/engn.h"

// Holds the one off-screen image and its recorded settings as globals; clearing and drawing go
// through the image's canvas, so both need InitBuffer to have run.
std::unique_ptr<TBitmap> Buffer;
int BufferW = 0;
int BufferH = 0;
TColor BufferColor = clBlack;

void InitBuffer(int W, int H, TColor Color) {
  BufferW = W;
  BufferH = H;
  Buffer = std::make_unique<TBitmap>();
  Buffer->SetWidth(W);
  Buffer->SetHeight(H);
  BufferColor = Color;
  // ClearBuffer paints with this brush, so changing BufferColor alone later does not change the
  // clear.
  Buffer->Canvas.Brush.Color = BufferColor;
}

void ClearBuffer() {
  Buffer->Canvas.FillRect(Buffer->Canvas.ClipRect());
}

void DrawToBuffer(int X, int Y, const TBitmap* Graphic) {
  Buffer->Canvas.Draw(X, Y, Graphic);
}

void ShowBuffer(int X, int Y, TCanvas& Canvas) {
  Canvas.Draw(X, Y, Buffer);
}

void FreeBuffer() {
  Free(Buffer);
}

void ResetBuffer() {
  Buffer.reset();
  BufferW = BufferH = 0;
  BufferColor = clBlack;
}

int GetBufferWidth() {
  return BufferW;
}

int GetBufferHeight() {
  return BufferH;
}
