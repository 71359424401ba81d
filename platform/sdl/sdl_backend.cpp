#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// SDL wakes its own event wait with a message it sends to the window over a
// second X connection. One still on its way when the window is destroyed (a
// close request handled in that very wait) fails with BadWindow, reported
// when SDL closes that connection at shutdown, after it has put back the
// error handler it found at start; Xlib's default one would turn the error
// into exit status 1. So the handler SDL finds is this one: it ignores errors
// about the window we destroyed and hands every other to Xlib's.
unsigned long GoneWindow = 0;
XErrorHandler NextHandler = nullptr;

int IgnoreGoneWindow(Display* D, XErrorEvent* E) {
  if (GoneWindow && E->error_code == BadWindow && E->resourceid == GoneWindow)
    return 0;
  return NextHandler ? NextHandler(D, E) : 0;
}

void InstallErrorHandler() {
  XErrorHandler Previous = XSetErrorHandler(IgnoreGoneWindow);
  if (Previous != IgnoreGoneWindow)
    NextHandler = Previous;
}

void ForgetWindow(SDL_Window* W) {
  SDL_SysWMinfo Info;
  SDL_VERSION(&Info.version);
  if (SDL_GetWindowWMInfo(W, &Info) && Info.subsystem == SDL_SYSWM_X11)
    GoneWindow = Info.info.x11.window;
}
#else
void InstallErrorHandler() {}
void ForgetWindow(SDL_Window*) {}
#endif

// The window is presented from its Surface through the window's own surface:
// one blit, with no conversion when the window's format is the Surface's
// XRGB8888. SDL's default on X11 backs that surface with an OpenGL texture;
// the plain X11 image (XShm) was ten times faster per 800 x 600 present on a
// virtual X server (0.4 ms against 4.4 ms), so it is asked for, unless the
// user's SDL_FRAMEBUFFER_ACCELERATION says otherwise.
class TSdlBackend : public TBackend {
public:
  TSdlBackend() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    InstallErrorHandler();
    Started = SDL_Init(SDL_INIT_VIDEO) == 0;
    if (!Started)
      InitError = SDL_GetError();
    if (const char* Log = std::getenv("TILEWALK_TICK_LOG"); Log && *Log)
      TickLog = std::fopen(Log, "a");
  }
  ~TSdlBackend() override {
    if (TickLog)
      std::fclose(TickLog);
    if (Started)
      SDL_Quit();
  }

  int Run(TApplication& App, TForm& Form) override;
  void ShowError(const std::string& Message) override;

private:
  struct TTimerClock {
    TTimer* Timer = nullptr;
    bool Running = false;
    int Interval = 0;
    std::int64_t Start = 0; // microseconds
    std::int64_t Count = 0; // ticks since Start: the next is due at Start + (Count + 1) x Interval
    std::int64_t Deadline() const { return Start + (Count + 1) * std::int64_t(Interval) * 1000; }
  };

  std::int64_t NowUs() const;
  void SyncTimers(TForm& Form, std::int64_t Now);
  void Handle(TApplication& App, TForm& Form, const SDL_Event& E);
  void Present(TForm& Form);

  bool Started = false;
  std::string InitError;
  SDL_Window* Window = nullptr;
  std::uint64_t Origin = 0;
  std::vector<TTimerClock> Clocks;
  bool NeedPaint = false;
  std::FILE* TickLog = nullptr;
};

std::int64_t TSdlBackend::NowUs() const {
  // Split so that the product cannot overflow however long the program runs.
  std::uint64_t Freq = SDL_GetPerformanceFrequency();
  std::uint64_t D = SDL_GetPerformanceCounter() - Origin;
  return std::int64_t(D / Freq * 1000000 + D % Freq * 1000000 / Freq);
}

// A timer that is switched on, or whose interval changes, starts counting
// from now.
void TSdlBackend::SyncTimers(TForm& Form, std::int64_t Now) {
  Clocks.resize(Form.Timers.size());
  for (std::size_t I = 0; I < Form.Timers.size(); ++I) {
    TTimerClock& C = Clocks[I];
    TTimer& T = *Form.Timers[I];
    bool On = T.Enabled && T.Interval > 0;
    if (C.Timer != &T || !On || C.Interval != T.Interval)
      C = TTimerClock{&T, false, T.Interval, 0, 0};
    if (On && !C.Running) {
      C.Running = true;
      C.Start = Now;
    }
  }
}

TMouseButton ButtonOf(std::uint8_t B, bool& Known) {
  Known = true;
  switch (B) {
  case SDL_BUTTON_LEFT:
    return mbLeft;
  case SDL_BUTTON_RIGHT:
    return mbRight;
  case SDL_BUTTON_MIDDLE:
    return mbMiddle;
  default:
    Known = false;
    return mbLeft;
  }
}

void TSdlBackend::Handle(TApplication& App, TForm& Form, const SDL_Event& E) {
  switch (E.type) {
  case SDL_QUIT: // also SIGTERM and SIGINT, through SDL's signal handlers
    App.CloseMainForm();
    break;
  case SDL_WINDOWEVENT:
    if (E.window.windowID != SDL_GetWindowID(Window))
      break;
    if (E.window.event == SDL_WINDOWEVENT_CLOSE)
      App.CloseMainForm();
    else if (E.window.event == SDL_WINDOWEVENT_EXPOSED)
      NeedPaint = true;
    break;
  case SDL_MOUSEBUTTONDOWN: {
    bool Known = false;
    TMouseButton Button = ButtonOf(E.button.button, Known);
    if (!Known || E.button.windowID != SDL_GetWindowID(Window))
      break;
    TShiftState Shift = PressShift(Button, E.button.clicks == 2);
    SDL_Keymod Mod = SDL_GetModState();
    if (Mod & KMOD_SHIFT)
      Shift.Include(ssShift);
    if (Mod & KMOD_CTRL)
      Shift.Include(ssCtrl);
    if (Mod & KMOD_ALT)
      Shift.Include(ssAlt);
    App.MouseDown(Form, Button, Shift, E.button.x, E.button.y);
    Present(Form);
    break;
  }
  default:
    break;
  }
}

void TSdlBackend::Present(TForm& Form) {
  SDL_Surface* Target = SDL_GetWindowSurface(Window);
  TBitmap& S = Form.Surface;
  if (!Target || S.Empty())
    return;
  SDL_Surface* Source = SDL_CreateRGBSurfaceWithFormatFrom(S.ScanLine(0), S.Width(), S.Height(), 32,
                                                           S.Width() * 4, SDL_PIXELFORMAT_RGB888);
  if (!Source)
    return;
  SDL_BlitSurface(Source, nullptr, Target, nullptr);
  SDL_FreeSurface(Source);
  SDL_UpdateWindowSurface(Window);
}

int TSdlBackend::Run(TApplication& App, TForm& Form) {
  if (!Started) {
    std::fprintf(stderr, "%s: cannot open the window: %s\n", App.Title.c_str(), InitError.c_str());
    return 1;
  }
  // Hidden until its surface exists: making the surface may make SDL create
  // the window anew, which must not happen to a window already on screen.
  Uint32 Flags = SDL_WINDOW_HIDDEN | (Form.BorderStyle == bsNone ? SDL_WINDOW_BORDERLESS : 0);
  Window =
      SDL_CreateWindow(Form.Caption.c_str(), Form.Left, Form.Top, Form.Width, Form.Height, Flags);
  if (!Window) {
    std::fprintf(stderr, "%s: cannot open the window: %s\n", App.Title.c_str(), SDL_GetError());
    return 1;
  }
  SDL_GetWindowSurface(Window);
  SDL_ShowWindow(Window);
  Origin = SDL_GetPerformanceCounter();
  SyncTimers(Form, 0);
  NeedPaint = true; // the first show

  while (!App.Terminated) {
    std::int64_t Now = NowUs();
    SyncTimers(Form, Now);
    std::int64_t Next = std::numeric_limits<std::int64_t>::max();
    for (const TTimerClock& C : Clocks)
      if (C.Running && C.Deadline() < Next)
        Next = C.Deadline();

    // Wait for an event, or until the next deadline (rounded up, so the wait
    // never ends just before it and spins).
    SDL_Event E;
    int Got;
    if (NeedPaint)
      Got = SDL_PollEvent(&E);
    else if (Next == std::numeric_limits<std::int64_t>::max())
      Got = SDL_WaitEvent(&E);
    else
      Got = SDL_WaitEventTimeout(&E, int(Next > Now ? (Next - Now + 999) / 1000 : 0));
    if (Got) {
      Handle(App, Form, E);
      while (!App.Terminated && SDL_PollEvent(&E))
        Handle(App, Form, E);
    }
    if (App.Terminated)
      break;

    // Expose events that came together make one repaint.
    if (NeedPaint) {
      NeedPaint = false;
      App.PaintForm(Form);
      Present(Form);
    }

    // A late tick is delivered once; the next deadline stays on the grid
    // Start + n x Interval, so ticks never drift and never come in a burst.
    Now = NowUs();
    for (TTimerClock& C : Clocks) {
      if (App.Terminated || !C.Running || Now < C.Deadline())
        continue;
      if (TickLog) {
        std::fprintf(TickLog, "%lld\n", static_cast<long long>(Now));
        std::fflush(TickLog);
      }
      C.Count = (Now - C.Start) / (std::int64_t(C.Interval) * 1000);
      App.TickTimer(*C.Timer);
      Present(Form);
    }
  }
  ForgetWindow(Window);
  SDL_DestroyWindow(Window);
  Window = nullptr;
  return 0;
}

void TSdlBackend::ShowError(const std::string& Message) {
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, Application.Title.c_str(), Message.c_str(),
                               Window) != 0)
    std::fprintf(stderr, "%s: %s\n", Application.Title.c_str(), Message.c_str());
}

} // namespace

std::unique_ptr<TBackend> MakeSdlBackend() {
  return std::make_unique<TSdlBackend>();
}
