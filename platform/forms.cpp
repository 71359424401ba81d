#include "platform/forms.h"

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/printable.h"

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
    TickLog.reset(std::fopen(Log, "ab")); // binary: the same bytes on Windows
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
    ShowBox(Message);
}

void TApplication::ShowBox(const std::string& Message) {
  // Each box nests a loop; frames failing with ever new messages must not
  // nest without end: past a few boxes, a message goes to standard error only.
  constexpr int MaxBoxes = 8;
  if (BoxesUp >= MaxBoxes)
    return;
  int Box = WindowSystem->OpenErrorBox(Title, Message);
  if (!Box) {
    WindowSystem->ShowError(Title, Message);
    return;
  }
  ++BoxesUp;
  while (!Terminated) {
    if (!WindowOpen) { // start-up: nothing runs, the box is all there is
      if (!WindowSystem->ErrorBoxUp(Box, TTimerSchedule::NoDeadline))
        break;
      continue;
    }
    Step();
    if (!WindowSystem->ErrorBoxUp(Box, 0))
      break;
  }
  WindowSystem->CloseErrorBox(Box);
  --BoxesUp;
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
  if (BoxesUp > 0) // the error box is modal
    return;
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
  BoxesUp = 0;
  Schedule.Clear();
  TickLog.reset();
  WindowSystem.reset();
  Shown.clear();
}

TShiftState PressShift(TMouseButton Button, const TPressKeys& Keys) {
  TShiftState S;
  S.Include(Button == mbLeft ? ssLeft : Button == mbRight ? ssRight : ssMiddle);
  if (Keys.Double)
    S.Include(ssDouble);
  if (Keys.Shift)
    S.Include(ssShift);
  if (Keys.Ctrl)
    S.Include(ssCtrl);
  if (Keys.Alt)
    S.Include(ssAlt);
  return S;
}
