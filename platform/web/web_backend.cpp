// SPDX-License-Identifier: Zlib
#include "platform/web/web_backend.h"

#include "platform/web/web_hooks.h"
#include "platform/web/web_page.h"

#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>
#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace {

class TWebBackend : public TBackend {
public:
  explicit TWebBackend(TWebLoop Loop) : Loop(Loop) {}
  ~TWebBackend() override;
  bool OpenWindow(TForm& Form, std::string& Why) override;
  void CloseWindow() override;
  std::int64_t NowUs() override;
  // The presses queued since the last pass; never waits.
  TWindowEvent NextEvent(std::int64_t Until) override;
  void Present(TForm& Form) override;
  // The page's box: a message joins the one already shown, and every box
  // goes when that box is dismissed.
  int OpenBox(const std::string& Title, const std::string& Message) override;
  // Never waits: the browser owns the loop.
  bool BoxGone(int Id, std::int64_t Until) override;
  bool HostRunsLoop() const override { return true; }

  // A press from the page: queued, then handled at once in a pass of the loop.
  void Press(const TWindowEvent& P);

private:
  // One pass of the loop, then the timeout for the next deadline.
  void StepAndReschedule();
  static void OnTimeout(void* Self);

  const TWebLoop Loop;
  bool Open = false;
  long Timeout = 0; // the pending timeout's id, 0 for none
  std::vector<TWindowEvent> Presses;
  std::size_t Taken = 0;           // of Presses, delivered
  std::vector<std::uint32_t> Rgba; // the window's pixels as the canvas takes them
  TShownDamage OnCanvas;           // what the canvas shows of the Surface
};

TWebBackend* Current = nullptr;

// N XRGB8888 words become the canvas's R, G, B, A bytes, A opaque (the
// canvas would otherwise blend with what is behind it).
void ToCanvasBytes(const TColor* From, std::uint32_t* To, int N) {
  int X = 0;
#ifdef __wasm_simd128__
  // Four at once: each word's bytes B, G, R, X reordered to R, G, B, X and
  // X made opaque.
  const v128_t Opaque = wasm_u32x4_splat(0xFF000000u);
  for (; X + 4 <= N; X += 4) {
    const v128_t V = wasm_v128_load(From + X);
    wasm_v128_store(To + X, wasm_v128_or(wasm_i8x16_shuffle(V, V, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8,
                                                            11, 14, 13, 12, 15),
                                         Opaque));
  }
#endif
  for (; X < N; ++X) {
    const std::uint32_t V = From[X];
    To[X] = 0xFF000000u | (V & 0xFFu) << 16 | (V & 0xFF00u) | (V >> 16 & 0xFFu);
  }
}

bool TWebBackend::OpenWindow(TForm& Form, std::string& Why) {
  if (Form.Width <= 0 || Form.Height <= 0) {
    Why = "the window has no size";
    return false;
  }
  Open = true;
  Presses.reserve(8);
  WebOpenCanvas(Form.Width, Form.Height);
  // The first pass is the application's own (Run); the loop goes on from a
  // timeout, once Run has returned to the browser (or from the caller's own
  // Steps).
  if (Loop == TWebLoop::Timeouts)
    Timeout = emscripten_set_timeout(OnTimeout, 0, this);
  return true;
}

void TWebBackend::CloseWindow() {
  if (Timeout)
    emscripten_clear_timeout(Timeout);
  Timeout = 0;
  Open = false;
  WebCloseCanvas();
}

TWebBackend::~TWebBackend() {
  if (Open)
    CloseWindow();
  if (Current == this)
    Current = nullptr;
}

std::int64_t TWebBackend::NowUs() {
  return std::int64_t(emscripten_get_now() * 1000.0);
}

TWindowEvent TWebBackend::NextEvent(std::int64_t) {
  if (Taken < Presses.size())
    return Presses[Taken++];
  Presses.clear();
  Taken = 0;
  return TWindowEvent{};
}

void TWebBackend::Present(TForm& Form) {
  const TBitmap& S = Form.Surface;
  if (S.Empty())
    return;
  int W = S.Width();
  int H = S.Height();
  // Only the rectangles the Surface changed in since the last present.
  // (Converting and putting the whole 800 x 600 window took 0.6 ms a frame
  // in Chromium, eight times the frame itself.)
  TDamage D;
  if (!OnCanvas.Take(S, D))
    return;
  Rgba.resize(std::size_t(W) * std::size_t(H));
  for (int I = 0; I < D.Count; ++I) {
    const TRect& R = D.Rects[std::size_t(I)];
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      ToCanvasBytes(S.ScanLine(Y) + R.Left, Rgba.data() + std::size_t(Y) * std::size_t(W) + R.Left,
                    R.Width());
  }
  // The page reads the rectangles as Left, Top, Right, Bottom in turn.
  static_assert(sizeof(TRect) == 4 * sizeof(int) && std::is_standard_layout_v<TRect>);
  WebPutPixels(Rgba.data(), W, H, &D.Rects[0].Left, D.Count);
}

int TWebBackend::OpenBox(const std::string& Title, const std::string& Message) {
  return WebOpenBox(Title.c_str(), Message.c_str());
}

bool TWebBackend::BoxGone(int Id, std::int64_t) {
  return !WebBoxUp(Id);
}

void TWebBackend::Press(const TWindowEvent& P) {
  if (!Open || Application.Terminated)
    return;
  Presses.push_back(P);
  if (Loop == TWebLoop::Caller)
    Application.Step();
  else
    StepAndReschedule();
}

void TWebBackend::StepAndReschedule() {
  if (Timeout)
    emscripten_clear_timeout(Timeout);
  Timeout = 0;
  Application.Step();
  std::int64_t Next = Application.NextDeadline();
  if (Application.Terminated || Next == TTimerSchedule::NoDeadline)
    return;
  // Rounded up to whole milliseconds: a timeout that ends just before the
  // deadline would find nothing due and cost a pass for nothing.
  double Wait = std::ceil(double(Next - NowUs()) / 1000.0);
  Timeout = emscripten_set_timeout(OnTimeout, Wait > 0 ? Wait : 0, this);
}

void TWebBackend::OnTimeout(void* Self) {
  TWebBackend& B = *static_cast<TWebBackend*>(Self);
  B.Timeout = 0;
  B.StepAndReschedule();
}

TMouseButton ButtonOf(int Dom, bool& Known) {
  Known = Dom >= 0 && Dom <= 2;
  return Dom == 1 ? mbMiddle : Dom == 2 ? mbRight : mbLeft;
}

} // namespace

std::unique_ptr<TBackend> MakeWebBackend(TWebLoop Loop) {
  auto B = std::make_unique<TWebBackend>(Loop);
  Current = B.get();
  return B;
}

extern "C" {

EMSCRIPTEN_KEEPALIVE void tilewalk_web_press(int Button, int X, int Y, int Clicks, int Mods) {
  bool Known = false;
  TMouseButton B = ButtonOf(Button, Known);
  if (!Current || !Known)
    return;
  // As the desktop marks it: the second press of a double click, not a third.
  Current->Press(TWindowEvent{.Kind = TEventKind::Press,
                              .Button = B,
                              .X = X,
                              .Y = Y,
                              .Double = Clicks == 2,
                              .Shift = (Mods & 1) != 0,
                              .Ctrl = (Mods & 2) != 0,
                              .Alt = (Mods & 4) != 0});
}
}
