// SPDX-License-Identifier: Zlib
#include "tests/web/web_probes.h"

#include "platform/forms.h"
#include "platform/web/web_backend.h"

#include <emscripten/emscripten.h>

#include <utility>

namespace {

class TProbedBackend : public TBackend {
public:
  TProbedBackend(std::unique_ptr<TBackend> Inner, bool Virtual)
      : Virtual(Virtual), Inner(std::move(Inner)) {}

  bool OpenWindow(TForm& Form, std::string& Why) override {
    if (!Inner->OpenWindow(Form, Why))
      return false;
    Open = true;
    Clock = 0;
    return true;
  }
  void CloseWindow() override {
    Open = false;
    Inner->CloseWindow();
  }
  void Present(TForm& Form) override {
    if (LeaveOut)
      return;
    const double Start = emscripten_get_now();
    Inner->Present(Form);
    // Asked of the Surface as the inner backend asked it just before: true
    // exactly when that one put pixels on the canvas. Timed with the
    // present, as the benchmark's frame is the game's work alone.
    TDamage D;
    if (OnCanvas.Take(Form.Surface, D))
      EM_ASM({
        const Now = performance.now();
        if (!('firstPresentMs' in Module))
          Module.firstPresentMs = Now;
        if (Module.onPresent)
          Module.onPresent(Now);
      });
    PresentMs += emscripten_get_now() - Start;
    ++Presents;
  }
  std::int64_t NowUs() override { return Virtual ? Clock : Inner->NowUs(); }
  TWindowEvent NextEvent(std::int64_t Until) override {
    TWindowEvent E = Inner->NextEvent(Until);
    if (E.Kind == TEventKind::Press) {
      const TShiftState Shift = PressShift(E);
      LastShift = 0;
      for (TShiftStateItem I : {ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble})
        LastShift |= Shift.Contains(I) ? 1 << I : 0;
      LastAt = E.X << 16 | E.Y;
    }
    return E;
  }
  bool HostRunsLoop() const override { return Inner->HostRunsLoop(); }
  int OpenBox(const std::string& Title, const std::string& Message) override {
    return Inner->OpenBox(Title, Message);
  }
  bool BoxGone(int Id, std::int64_t Until) override { return Inner->BoxGone(Id, Until); }
  bool ErrorsToStandardError() const override { return Inner->ErrorsToStandardError(); }

  // The virtual clock's next N deadlines, each one pass of the loop.
  int RunFrames(int N) {
    if (!Open || !Virtual)
      return 0;
    int Ticks = 0;
    for (int I = 0; I < N && !Application.Terminated; ++I) {
      std::int64_t Next = Application.NextDeadline();
      if (Next == TTimerSchedule::NoDeadline)
        break;
      Clock = Next;
      Ticks += Application.Step();
    }
    return Ticks;
  }

  double PresentMs = 0;
  int Presents = 0;
  bool LeaveOut = false;
  int LastShift = 0;
  // Zero could not mean "no press", as a press at (0, 0) packs to 0.
  int LastAt = -1;

private:
  const bool Virtual;
  bool Open = false;
  std::int64_t Clock = 0; // the virtual clock, microseconds
  TShownDamage OnCanvas;  // what the canvas shows of the Surface
  std::unique_ptr<TBackend> Inner;
};

// Not an owner: whoever holds the result of WithWebProbes does, and that object must be alive when
// the exports read it.
TProbedBackend* Probed = nullptr;

} // namespace

std::unique_ptr<TBackend> MakeProbedWebBackend() {
  const bool Virtual =
      EM_ASM_INT({ return new URLSearchParams(location.search).has('test') ? 1 : 0; }) != 0;
  // On the virtual clock this program runs the loop: the page sets no timeout.
  auto B = std::make_unique<TProbedBackend>(
      MakeWebBackend(Virtual ? TWebLoop::Caller : TWebLoop::Timeouts), Virtual);
  Probed = B.get();
  return B;
}

extern "C" {

EMSCRIPTEN_KEEPALIVE double tilewalk_present_ms() {
  return Probed ? Probed->PresentMs : 0;
}

EMSCRIPTEN_KEEPALIVE int tilewalk_presents() {
  return Probed ? Probed->Presents : 0;
}

EMSCRIPTEN_KEEPALIVE int tilewalk_last_press_at() {
  return Probed ? Probed->LastAt : -1;
}

EMSCRIPTEN_KEEPALIVE void tilewalk_leave_out_presents(int Off) {
  if (Probed)
    Probed->LeaveOut = Off != 0;
}

EMSCRIPTEN_KEEPALIVE int tilewalk_last_press_shift() {
  return Probed ? Probed->LastShift : 0;
}

EMSCRIPTEN_KEEPALIVE int tilewalk_test_frames(int N) {
  return Probed ? Probed->RunFrames(N) : 0;
}
}
