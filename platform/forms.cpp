// SPDX-License-Identifier: Zlib
#include "platform/forms.h"

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/printable.h"

#include <algorithm>
#include <cstdio>

TApplication Application;

void TApplication::Initialize(std::unique_ptr<TBackend> System) {
  WindowSystem = std::move(System);
  if (Title.empty())
    Title = ExecutableName();
}

int TApplication::Run() {
  if (!WindowSystem)
    return 1;
  if (StartFailed || !MainForm) {
    if (WindowSystem->HostRunsLoop())
      return 1; // its host shows the boxes for as long as it runs
    // Nothing runs: the boxes of the failed start are all there is.
    while (!Boxes.empty())
      LookAtBoxes(TTimerSchedule::NoDeadline);
    WindowSystem->CloseWindow();
    return 1;
  }
  std::string Why;
  if (!WindowSystem->OpenWindow(*MainForm, Why)) {
    std::fprintf(stderr, "%s: cannot open the window: %s\n", Title.c_str(), Why.c_str());
    return 1;
  }
  WindowOpen = true;
  Schedule.Clear();
  Schedule.Sync(MainForm->Timers, WindowSystem->NowUs());
  RequestPaint(); // the first show
  if (WindowSystem->HostRunsLoop()) {
    Step();
    return 0;
  }
  while (!Terminated)
    Step();
  if (WindowOpen) // terminated before the first pass
    End();
  return 0;
}

int TApplication::Step() {
  if (!WindowOpen || Terminated)
    return 0;
  const int Ticks = Pass();
  if (Terminated)
    End();
  return Ticks;
}

void TApplication::End() {
  WindowOpen = false;
  Boxes.clear();
  WindowSystem->CloseWindow(); // and the boxes still up
}

int TApplication::Pass() {
  TForm& F = *MainForm;
  LookAtBoxes(0);
  std::int64_t Now = WindowSystem->NowUs();
  Schedule.Sync(F.Timers, Now);
  // The first event may be waited for; those that came with it are not.
  std::int64_t Until = NeedPaint ? Now : Schedule.NextDeadline();
  for (TWindowEvent E = WindowSystem->NextEvent(Until);
       E.Kind != TEventKind::Nothing && !Terminated; E = WindowSystem->NextEvent(0))
    Deliver(E);
  if (Terminated)
    return 0;
  if (NeedPaint) {
    NeedPaint = false;
    PaintForm(F);
  }
  int Ticks = 0;
  Now = WindowSystem->NowUs();
  Schedule.Sync(F.Timers, Now);
  while (!Terminated) {
    TTimer* T = Schedule.TakeDue(Now);
    if (!T)
      break;
    TickTimer(*T);
    ++Ticks;
  }
  return Ticks;
}

void TApplication::Deliver(const TWindowEvent& E) {
  switch (E.Kind) {
  case TEventKind::Press:
    MouseDown(E);
    break;
  case TEventKind::Close:
    CloseMainForm();
    break;
  case TEventKind::Repaint:
    RequestPaint();
    break;
  case TEventKind::Stop:
    CloseMainForm();
    Terminate();
    break;
  case TEventKind::BoxGone:
    LookAtBoxes(0);
    break;
  case TEventKind::Nothing:
    break;
  }
}

std::int64_t TApplication::NextDeadline() {
  if (!WindowOpen || Terminated)
    return TTimerSchedule::NoDeadline;
  Schedule.Sync(MainForm->Timers, WindowSystem->NowUs());
  return Schedule.NextDeadline();
}

void TApplication::Present(TForm& F) {
  if (WindowOpen && &F == MainForm && !Terminated)
    WindowSystem->Present(F);
}

void TApplication::Report(const Exception& E) {
  // A frame that fails on every tick would otherwise stack one box on another.
  if (Shown.insert(E.Message()).second)
    Show(E.Message(), E.FileName, E.Detail);
}

void TApplication::ShowError(const std::string& Message) {
  Show(Message, "", "");
}

void TApplication::ShowException(const Exception& E) {
  Shown.insert(E.Message());
  Show(E.Message(), E.FileName, E.Detail);
}

void TApplication::Show(const std::string& Message, const std::string& FileName,
                        const std::string& Detail) {
  if (!WindowSystem || WindowSystem->ErrorsToStandardError()) {
    std::string Line = Printable(Title, TControls::LineEndsAsSpaces) + ": ";
    if (!FileName.empty())
      Line += Printable(FileName, TControls::LineEndsAsSpaces) + ": ";
    Line += Printable(Message, TControls::LineEndsAsSpaces);
    if (!Detail.empty())
      Line += " (" + Printable(Detail, TControls::LineEndsAsSpaces) + ")";
    Line += "\n";
    std::fputs(Line.c_str(), stderr);
  }
  if (WindowSystem)
    OpenBox(Message);
}

void TApplication::OpenBox(const std::string& Message) {
  if (int(Boxes.size()) >= MaxBoxes)
    return;
  if (int Box = WindowSystem->OpenBox(Title, Message); Box > 0)
    Boxes.push_back(Box);
}

void TApplication::LookAtBoxes(std::int64_t Until) {
  // Only the newest is waited for; the others are asked whether they went.
  for (std::size_t I = Boxes.size(); I-- > 0;) {
    const bool Newest = I + 1 == Boxes.size();
    if (WindowSystem->BoxGone(Boxes[I], Newest ? Until : 0))
      Boxes.erase(Boxes.begin() + std::ptrdiff_t(I));
  }
}

void TApplication::PaintForm(TForm& F) {
  Dispatch([&] {
    TBitmap& S = F.Surface;
    S.SetSize(F.Width, F.Height); // nothing to do while the size stays
    // A whole-image fill, which waits for the first touch of a pixel: a
    // paint that then copies a view over part of the window writes the rest
    // only (graphics.h). The canvas's brush stays the form's.
    const TBrush Brush = S.Canvas.Brush;
    S.Canvas.Brush.Color = F.Color;
    S.Canvas.FillRect(S.Canvas.ClipRect());
    S.Canvas.Brush = Brush;
    if (F.OnPaint)
      F.OnPaint(F);
  });
  Present(F);
}

void TApplication::TickTimer(TTimer& T) {
  if (!T.Enabled)
    return;
  Dispatch([&] {
    if (T.OnTimer)
      T.OnTimer(T);
  });
  if (MainForm)
    Present(*MainForm);
}

TShiftState PressShift(const TWindowEvent& E) {
  TShiftState S;
  S.Include(E.Button == mbLeft ? ssLeft : E.Button == mbRight ? ssRight : ssMiddle);
  if (E.Double)
    S.Include(ssDouble);
  if (E.Shift)
    S.Include(ssShift);
  if (E.Ctrl)
    S.Include(ssCtrl);
  if (E.Alt)
    S.Include(ssAlt);
  return S;
}

void TApplication::MouseDown(const TWindowEvent& E) {
  if (!Boxes.empty()) // an error box is modal
    return;
  TForm& F = *MainForm;
  Dispatch([&] {
    if (F.OnMouseDown)
      F.OnMouseDown(F, E.Button, PressShift(E), E.X, E.Y);
  });
  Present(F);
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
  WindowOpen = false;
  NeedPaint = false;
  Boxes.clear();
  Schedule.Clear();
  WindowSystem.reset();
  Shown.clear();
}
