#include "platform/forms.h"

#include "platform/errors.h"
#include "platform/files.h"

#include <algorithm>
#include <cstdio>

TApplication Application;

void TApplication::Initialize(std::unique_ptr<TBackend> System) {
  WindowSystem = std::move(System);
  if (Title.empty())
    Title = ExecutableName();
}

int TApplication::Run() {
  if (StartFailed || !MainForm || !WindowSystem)
    return 1;
  return WindowSystem->Run(*this, *MainForm);
}

void TApplication::Report(const Exception& E) {
  // A frame that fails on every tick would otherwise stack one box on another.
  if (Shown.insert(E.Message()).second)
    ShowError(E.Message());
}

void TApplication::ShowError(const std::string& Message) {
  if (WindowSystem)
    WindowSystem->ShowError(Message);
  else
    std::fprintf(stderr, "%s: %s\n", Title.c_str(), Message.c_str());
}

void TApplication::PaintForm(TForm& F) {
  TBitmap& S = F.Surface;
  S.SetSize(F.Width, F.Height); // nothing to do while the size stays
  for (int Y = 0; Y < S.Height(); ++Y)
    std::fill_n(S.ScanLine(Y), S.Width(), F.Color);
  Dispatch([&] {
    if (F.OnPaint)
      F.OnPaint(F);
  });
}

void TApplication::TickTimer(TTimer& T) {
  if (!T.Enabled)
    return;
  Dispatch([&] {
    if (T.OnTimer)
      T.OnTimer(T);
  });
}

void TApplication::MouseDown(TForm& F, TMouseButton Button, TShiftState Shift, int X, int Y) {
  Dispatch([&] {
    if (F.OnMouseDown)
      F.OnMouseDown(F, Button, Shift, X, Y);
  });
}

void TApplication::CloseMainForm() {
  if (!MainForm || Terminated)
    return;
  // The main form's default: closing it ends the application.
  TCloseAction Action = caFree;
  TForm& F = *MainForm;
  Dispatch([&] {
    if (F.OnClose)
      F.OnClose(F, Action);
  });
  if (Action != caNone)
    Terminate();
}

void TApplication::Reset() {
  MainForm = nullptr;
  Terminated = false;
  StartFailed = false;
  WindowSystem.reset();
  Shown.clear();
}

TShiftState PressShift(TMouseButton Button, bool Double) {
  TShiftState S;
  S.Include(Button == mbLeft ? ssLeft : Button == mbRight ? ssRight : ssMiddle);
  if (Double)
    S.Include(ssDouble);
  return S;
}
