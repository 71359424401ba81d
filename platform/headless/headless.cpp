#include "platform/headless/headless.h"

#include "platform/printable.h"

#include <algorithm>

bool THeadlessBackend::OpenWindow(TApplication& A, TForm& F, std::string&) {
  App = &A;
  Shown = &F;
  Clock = 0;
  Events.clear();
  return true;
}

void THeadlessBackend::PumpEvents(TApplication& A, std::int64_t Until) {
  // Under a box the loop waits for its deadline; here that wait is the clock's.
  if (!Boxes.empty() && Until != TTimerSchedule::NoDeadline && Until / 1000 > Clock)
    Clock = Until / 1000;
  for (std::size_t I = 0; I < Events.size() && !A.Terminated; ++I) {
    const TEvent E = Events[I];
    if (E.IsClose)
      A.CloseMainForm();
    else
      A.MouseDown(*Shown, E.Button, PressShift(E.Button, E.Keys), E.X, E.Y);
  }
  Events.clear();
}

void THeadlessBackend::ShowError(const std::string&, const std::string& Message) {
  Out << "error " << Printable(Message, TControls::OnlyLineEndsAsSpaces) << '\n';
}

int THeadlessBackend::OpenErrorBox(const std::string& Title, const std::string& Message) {
  if (BoxSteps <= 0)
    return 0;
  ShowError(Title, Message);
  Boxes.push_back(TBox{++LastBox, BoxSteps});
  return LastBox;
}

bool THeadlessBackend::ErrorBoxUp(int Id, std::int64_t) {
  auto B = std::find_if(Boxes.begin(), Boxes.end(), [&](const TBox& X) { return X.Id == Id; });
  if (B == Boxes.end())
    return false;
  if (Shown && --B->StepsLeft > 0)
    return true;
  Boxes.erase(B);
  return false;
}

void THeadlessBackend::CloseErrorBox(int Id) {
  std::erase_if(Boxes, [&](const TBox& X) { return X.Id == Id; });
}

TForm* THeadlessBackend::Form() const {
  return Shown && App && !App->Terminated ? Shown : nullptr;
}

bool THeadlessBackend::Paint() {
  if (!Form())
    return false;
  App->RequestPaint();
  App->Step();
  return true;
}

int THeadlessBackend::Tick() {
  if (!Form())
    return 0;
  std::int64_t Next = App->NextDeadline();
  if (Next == TTimerSchedule::NoDeadline)
    return 0;
  Clock = Next / 1000;
  return App->Step();
}

bool THeadlessBackend::Press(TMouseButton Button, int X, int Y, bool Double) {
  return Press(Button, X, Y, TPressKeys{.Double = Double});
}

bool THeadlessBackend::Press(TMouseButton Button, int X, int Y, const TPressKeys& Keys) {
  if (!Form())
    return false;
  Events.push_back(TEvent{false, Button, X, Y, Keys});
  App->Step();
  return true;
}

void THeadlessBackend::Close() {
  if (!Form())
    return;
  TEvent E;
  E.IsClose = true;
  Events.push_back(E);
  App->Step();
}
