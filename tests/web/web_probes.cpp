// SPDX-License-Identifier: Zlib
#include "tests/web/web_probes.h"

#include "platform/forms.h"

#include <emscripten/emscripten.h>

#include <utility>

namespace {

class TProbedBackend : public TBackend {
public:
  explicit TProbedBackend(std::unique_ptr<TBackend> Inner) : Inner(std::move(Inner)) {}

  bool OpenWindow(TForm& Form, std::string& Why) override { return Inner->OpenWindow(Form, Why); }
  void CloseWindow() override { Inner->CloseWindow(); }
  void Present(TForm& Form) override {
    if (LeaveOut)
      return;
    const double Start = emscripten_get_now();
    Inner->Present(Form);
    PresentMs += emscripten_get_now() - Start;
    ++Presents;
  }
  std::int64_t NowUs() override { return Inner->NowUs(); }
  TWindowEvent NextEvent(std::int64_t Until) override {
    TWindowEvent E = Inner->NextEvent(Until);
    if (E.Kind == TEventKind::Press) {
      LastShift = 1 << (E.Button == mbLeft    ? ssLeft
                        : E.Button == mbRight ? ssRight
                                              : ssMiddle) |
                  (E.Double ? 1 << ssDouble : 0) | (E.Shift ? 1 << ssShift : 0) |
                  (E.Ctrl ? 1 << ssCtrl : 0) | (E.Alt ? 1 << ssAlt : 0);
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

  double PresentMs = 0;
  int Presents = 0;
  bool LeaveOut = false;
  int LastShift = 0;
  int LastAt = -1;

private:
  std::unique_ptr<TBackend> Inner;
};

TProbedBackend* Probed = nullptr;

} // namespace

std::unique_ptr<TBackend> WithWebProbes(std::unique_ptr<TBackend> Inner) {
  auto B = std::make_unique<TProbedBackend>(std::move(Inner));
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
}
