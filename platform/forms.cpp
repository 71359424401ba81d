#include "platform/forms.h"

#include "platform/errors.h"
#include "platform/files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

TApplication Application;

void TApplication::Initialize(std::unique_ptr<TBackend> System) {
  WindowSystem = std::move(System);
  if (Title.empty())
    Title = ExecutableName();
}

int TApplication::Run() {
  if (StartFailed || !MainForm || !WindowSystem)
    return 1;
  std::string Why;
  if (!WindowSystem->OpenWindow(*this, *MainForm, Why)) {
    std::fprintf(stderr, "%s: cannot open the window: %s\n", Title.c_str(), Why.c_str());
    return 1;
  }
  WindowOpen = true;
  ShownAt = WindowSystem->NowUs();
  if (const char* Log = std::getenv("TILEWALK_TICK_LOG"); Log && *Log)
    TickLog.reset(std::fopen(Log, "a"));
  Schedule.Clear();
  Schedule.Sync(MainForm->Timers, ShownAt);
  RequestPaint(); // the first show
  if (WindowSystem->HostRunsLoop()) {
    Step();
    return 0;
  }
  while (!Terminated)
    Step();
  WindowOpen = false;
  WindowSystem->CloseWindow();
  return 0;
}

int TApplication::Step() {
  if (!WindowOpen || Terminated)
    return 0;
  TForm& F = *MainForm;
  std::int64_t Now = WindowSystem->NowUs();
  Schedule.Sync(F.Timers, Now);
  WindowSystem->PumpEvents(*this, NeedPaint ? Now : Schedule.NextDeadline());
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
    LogTick(Now);
    TickTimer(*T);
    ++Ticks;
  }
  return Ticks;
}

std::int64_t TApplication::NextDeadline() {
  if (!WindowOpen || Terminated)
    return TTimerSchedule::NoDeadline;
  Schedule.Sync(MainForm->Timers, WindowSystem->NowUs());
  return Schedule.NextDeadline();
}

void TApplication::LogTick(std::int64_t NowUs) {
  if (!TickLog)
    return;
  std::fprintf(TickLog.get(), "%lld\n", static_cast<long long>(NowUs - ShownAt));
  std::fflush(TickLog.get());
}

void TApplication::Present(TForm& F) {
  if (WindowOpen && &F == MainForm && !Terminated)
    WindowSystem->Present(F);
}

void TApplication::Report(const Exception& E) {
  // A frame that fails on every tick would otherwise stack one box on another.
  if (Shown.insert(E.Message()).second)
    ShowError(E.Message());
}

void TApplication::ShowError(const std::string& Message) {
  if (WindowSystem)
    WindowSystem->ShowError(Title, Message);
  else
    std::fprintf(stderr, "%s: %s\n", Title.c_str(), Message.c_str());
}

void TApplication::PaintForm(TForm& F) {
  Dispatch([&] {
    TBitmap& S = F.Surface;
    S.SetSize(F.Width, F.Height); // nothing to do while the size stays
    for (int Y = 0; Y < S.Height(); ++Y)
      std::fill_n(S.ScanLine(Y), S.Width(), F.Color);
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

void TApplication::MouseDown(TForm& F, TMouseButton Button, TShiftState Shift, int X, int Y) {
  Dispatch([&] {
    if (F.OnMouseDown)
      F.OnMouseDown(F, Button, Shift, X, Y);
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
  Schedule.Clear();
  TickLog.reset();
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
