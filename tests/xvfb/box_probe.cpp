// SPDX-License-Identifier: Zlib
// box_probe: a window on the desktop backend (SDL2; Win32 in the Windows
// build) whose frames can be watched from outside while an error box is up.
// Every tick fills the window with a colour that counts the ticks (red =
// ticks & 255, green = ticks >> 8, blue 0x40); the tick FAIL_TICK (the first
// argument) raises "Broken on purpose", so the error box comes up with the
// loop running under it. A press paints the 10 x 10 square at (50, 50)
// white, so a test sees whether it arrived; the second press of a double
// click also the one at (70, 50), a right press the one at (50, 70) and a
// middle press the one at (70, 70), so it sees what arrived.
#include "platform/desktop.h"
#include "platform/forms.h"

#include <cstdlib>
#include <memory>

namespace {

class TProbe : public TForm {
public:
  TProbe() {
    Left = 0;
    Top = 0;
    Width = 100;
    Height = 100;
    BorderStyle = bsNone;
    Caption = "BoxProbe";
    Timer.Interval = 33;
    Timers.push_back(&Timer);
    Timer.OnTimer = [this](TObject&) {
      ++Ticks;
      Canvas.Brush.Color = RGBColor(Ticks & 255, (Ticks >> 8) & 255, 0x40);
      Canvas.FillRect(TRect{0, 0, 100, 100});
      Canvas.Brush.Color = clWhite;
      if (Pressed)
        Canvas.FillRect(TRect{50, 50, 60, 60});
      if (Double)
        Canvas.FillRect(TRect{70, 50, 80, 60});
      if (Right)
        Canvas.FillRect(TRect{50, 70, 60, 80});
      if (Middle)
        Canvas.FillRect(TRect{70, 70, 80, 80});
      if (Ticks == FailTick)
        throw Exception("Broken on purpose");
    };
    OnMouseDown = [this](TObject&, TMouseButton Button, TShiftState Shift, int, int) {
      Pressed = true;
      Double = Double || Shift.Contains(ssDouble);
      Right = Right || Button == mbRight;
      Middle = Middle || Button == mbMiddle;
    };
  }
  TTimer Timer;
  int Ticks = 0;
  int FailTick = 0;
  bool Pressed = false;
  bool Double = false, Right = false, Middle = false;
};

std::unique_ptr<TProbe> Probe;

} // namespace

int main(int Argc, char** Argv) {
  Application.Initialize(MakeDesktopBackend());
  Application.CreateForm(Probe);
  Probe->FailTick = Argc > 1 ? std::atoi(Argv[1]) : 0;
  return Application.Run();
}
