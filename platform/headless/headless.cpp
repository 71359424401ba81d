#include "platform/headless/headless.h"

#include <algorithm>
#include <limits>

int THeadlessBackend::Run(TApplication& A, TForm& F) {
  App = &A;
  Shown = &F;
  Clock = 0;
  Clocks.clear();
  SyncTimers();
  App->PaintForm(F);
  return 0;
}

void THeadlessBackend::ShowError(const std::string& Message) {
  std::string Line = Message;
  std::replace(Line.begin(), Line.end(), '\n', ' ');
  std::replace(Line.begin(), Line.end(), '\r', ' ');
  Out << "error " << Line << '\n';
}

TForm* THeadlessBackend::Form() const {
  return Shown && App && !App->Terminated ? Shown : nullptr;
}

bool THeadlessBackend::Paint() {
  TForm* F = Form();
  if (!F)
    return false;
  App->PaintForm(*F);
  return true;
}

// A timer that is switched on, or whose interval changes, starts counting
// from now, as a real timer restarts when its settings change.
void THeadlessBackend::SyncTimers() {
  const std::vector<TTimer*>& Timers = Shown->Timers;
  Clocks.resize(Timers.size());
  for (std::size_t I = 0; I < Timers.size(); ++I) {
    TTimerClock& C = Clocks[I];
    TTimer& T = *Timers[I];
    bool On = T.Enabled && T.Interval > 0;
    if (C.Timer != &T || !On || C.Interval != T.Interval)
      C = TTimerClock{&T, false, T.Interval, 0};
    if (On && !C.Running) {
      C.Running = true;
      C.Deadline = Clock + T.Interval;
    }
  }
}

int THeadlessBackend::Tick() {
  if (!Form())
    return 0;
  SyncTimers();
  std::int64_t Next = std::numeric_limits<std::int64_t>::max();
  for (const TTimerClock& C : Clocks)
    if (C.Running)
      Next = std::min(Next, C.Deadline);
  if (Next == std::numeric_limits<std::int64_t>::max())
    return 0;
  Clock = Next;
  int Ticked = 0;
  // By index: a handler may not add timers, but it may close the window.
  for (std::size_t I = 0; I < Clocks.size() && Form(); ++I) {
    TTimerClock& C = Clocks[I];
    if (!C.Running || C.Deadline != Clock)
      continue;
    C.Deadline += C.Interval;
    App->TickTimer(*C.Timer);
    ++Ticked;
  }
  return Ticked;
}

bool THeadlessBackend::Press(TMouseButton Button, int X, int Y, bool Double) {
  TForm* F = Form();
  if (!F)
    return false;
  App->MouseDown(*F, Button, PressShift(Button, Double), X, Y);
  return true;
}

void THeadlessBackend::Close() {
  if (Form())
    App->CloseMainForm();
}
