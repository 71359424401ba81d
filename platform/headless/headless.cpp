// SPDX-License-Identifier: Zlib
#include "platform/headless/headless.h"

#include "platform/printable.h"

#include <algorithm>

// Stands in for a window system with a queue of events and a clock that moves only on request.
// Press and Close queue one event and run one Step of the application, while Feed only queues.
// Paint, Tick, Press and Close do nothing until OpenWindow has set the form.
bool THeadlessBackend::OpenWindow(TForm& F, std::string&) {
  Shown = &F;
  Clock = 0;
  Events.clear();
  Taken = 0;
  return true;
}

void THeadlessBackend::CloseWindow() {
  Shown = nullptr;
  Boxes.clear();
}

TWindowEvent THeadlessBackend::NextEvent(std::int64_t) {
  if (Taken < Events.size())
    return Events[Taken++];
  // Emptying the queue and resetting Taken go together: a stale index would skip events fed later.
  Events.clear();
  Taken = 0;
  return TWindowEvent{};
}

int THeadlessBackend::OpenBox(const std::string&, const std::string& Message) {
  Out << "error " << Printable(Message, TControls::OnlyLineEndsAsSpaces) << '\n';
  if (BoxSteps <= 0)
    return 0;
  Boxes.push_back(TBox{++LastBox, BoxSteps});
  return LastBox;
}

bool THeadlessBackend::BoxGone(int Id, std::int64_t) {
  auto B = std::find_if(Boxes.begin(), Boxes.end(), [&](const TBox& X) { return X.Id == Id; });
  if (B == Boxes.end())
    return true;
  // With StepsLeft at 2, the first call leaves 1 and the box stays; the second reaches 0 and
  // erases it.
  if (Shown && --B->StepsLeft > 0)
    return false;
  Boxes.erase(B);
  return true;
}

TForm* THeadlessBackend::Form() const {
  return Shown && !Application.Terminated ? Shown : nullptr;
}

bool THeadlessBackend::Paint() {
  if (!Form())
    return false;
  Application.RequestPaint();
  Application.Step();
  return true;
}

int THeadlessBackend::Tick() {
  if (!Form())
    return 0;
  std::int64_t Next = Application.NextDeadline();
  if (Next == TTimerSchedule::NoDeadline)
    return 0;
  // Deadlines are in microseconds and Clock in milliseconds, so 40000 sets it to 40.
  Clock = Next / 1000;
  return Application.Step();
}

void THeadlessBackend::Feed(const TWindowEvent& E) {
  Events.push_back(E);
}

bool THeadlessBackend::Press(TMouseButton Button, int X, int Y, bool Double) {
  return Press(
      TWindowEvent{.Kind = TEventKind::Press, .Button = Button, .X = X, .Y = Y, .Double = Double});
}

bool THeadlessBackend::Press(const TWindowEvent& E) {
  if (!Form())
    return false;
  Feed(E);
  Application.Step();
  return true;
}

void THeadlessBackend::Close() {
  if (!Form())
    return;
  Feed(TWindowEvent{.Kind = TEventKind::Close});
  Application.Step();
}
