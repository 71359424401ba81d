// SPDX-License-Identifier: Zlib
#include "platform/window_scale.h"

#include "platform/desktop.h"

#include <algorithm>
#include <cstring>

// Holds the arithmetic of a window shown at a whole multiple: choosing the scale, placing the
// window, mapping presses back and enlarging damaged pixels. Only the enlarging keeps state, a
// window-sized buffer reused between updates.
int FittingScale(int Width, int Height, int FrameW, int FrameH, int WorkW, int WorkH) {
  // Tried from the largest down, in 64 bits so that the product cannot overflow; 1 is returned
  // untested.
  for (int N = MaxScale; N > 1; --N)
    if (std::int64_t(N) * Width + FrameW <= WorkW && std::int64_t(N) * Height + FrameH <= WorkH)
      return N;
  return 1;
}

TRect OntoWork(int Left, int Top, int Width, int Height, const TRect& Work) {
  auto Onto = [](int At, int Size, int From, int To) {
    // The near edge is applied last, so it wins when Size exceeds the room.
    return std::max(From, std::min(At, To - Size));
  };
  const int X = Onto(Left, Width, Work.Left, Work.Right);
  const int Y = Onto(Top, Height, Work.Top, Work.Bottom);
  return Rect(X, Y, X + Width, Y + Height);
}

// At scale 2, V = -1 gives -1; plain division would give 0, a pixel inside the form.
int UnscaledPress(int V, int Scale) {
  // Rounded down for a press left of or above the window, too.
  return V >= 0 ? V / Scale : -((-V + Scale - 1) / Scale);
}

void TScaledPixels::Update(const TBitmap& Image, int Scale, TDamage& D) {
  const int IW = Image.Width(), IH = Image.Height();
  if (W != IW * Scale || H != IH * Scale) {
    W = IW * Scale;
    H = IH * Scale;
    Out.assign(std::size_t(W) * std::size_t(H), 0);
    D.All = true;
    D.Count = 1;
    D.Rects[0] = Rect(0, 0, IW, IH);
  }
  int Kept = 0;
  for (int I = 0; I < D.Count; ++I) {
    TRect R = D.Rects[std::size_t(I)];
    // Clipped first, since the row pointers below are computed from R unchecked.
    R = Rect(std::max(R.Left, 0), std::max(R.Top, 0), std::min(R.Right, IW),
             std::min(R.Bottom, IH));
    if (R.Width() <= 0 || R.Height() <= 0)
      continue;
    for (int Y = R.Top; Y < R.Bottom; ++Y) {
      const std::uint32_t* From = Image.ScanLine(Y) + R.Left;
      std::uint32_t* Row = Out.data() + std::size_t(Y) * std::size_t(Scale) * std::size_t(W) +
                           std::size_t(R.Left) * std::size_t(Scale);
      for (int X = 0; X < R.Width(); ++X)
        std::fill_n(Row + std::size_t(X) * std::size_t(Scale), Scale, From[X]);
      // The other rows of the squares are copies of the first.
      for (int K = 1; K < Scale; ++K)
        std::memcpy(Row + std::size_t(K) * std::size_t(W), Row,
                    std::size_t(R.Width()) * std::size_t(Scale) * 4);
    }
    // Kept never passes I, so this overwrites no rectangle still to be read.
    D.Rects[std::size_t(Kept++)] =
        Rect(R.Left * Scale, R.Top * Scale, R.Right * Scale, R.Bottom * Scale);
  }
  D.Count = Kept;
}
