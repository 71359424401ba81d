// SPDX-License-Identifier: Zlib
#include "platform/sdl/sdl_backend.h"

#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/sdl/error_box.h"
#include "platform/sdl/linux/signals.h"
#include "platform/sdl/window_identity.h"
#include "platform/window_scale.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include "platform/sdl/x11/compose_table.h"
#include "platform/sdl/x11/xput_present.h"
#include "platform/sdl/x11/xshm_present.h"
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// How long the loop's own wait on the X connection goes without SDL's event
// pump when no event comes (SDL keeps the screen saver off from its pump).
constexpr std::int64_t PumpAtLeastUs = 5000000;

// The signal watcher's wake-up for the loop's own wait: a byte written here
// makes the read end readable (a pipe, non-blocking both ends).
int WakeRead = -1, WakeWrite = -1;

void Wake() {
  if (WakeWrite >= 0) {
    const char Byte = 1;
    [[maybe_unused]] ssize_t Ignored = write(WakeWrite, &Byte, 1); // full: awake already
  }
}

void DrainWake() {
  char Bytes[64];
  while (read(WakeRead, Bytes, sizeof Bytes) > 0) {
  }
}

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

// A lost server (it ended, or the connection broke) is Xlib's to report:
// its default handler writes a text of its own for each connection and
// calls exit(1), whose exit handlers would talk to the dead connection
// again. The game says it once, in its own line, and ends with the same
// status at once.
std::string LostTitle; // the application's title, for that line

int DisplayLost(Display* D) {
  std::fprintf(stderr, "%s: lost the display: the X server at %s went away\n",
               (LostTitle.empty() ? ExecutableName() : LostTitle).c_str(), DisplayString(D));
  std::_Exit(1);
}

void InstallErrorHandler() {
  XErrorHandler Previous = XSetErrorHandler(IgnoreGoneWindow);
  if (Previous != IgnoreGoneWindow)
    NextHandler = Previous;
  XSetIOErrorHandler(DisplayLost);
}

// Names the program in DisplayLost's line as the application names it.
void NameForDisplayLost(const std::string& Title) {
  LostTitle = Title;
}

// SDL's X connection of an X11 window, and in Id the window's own; null
// when W is not an X11 window.
Display* DisplayOf(SDL_Window* W, Window& Id) {
  SDL_SysWMinfo Info;
  SDL_VERSION(&Info.version);
  if (!SDL_GetWindowWMInfo(W, &Info) || Info.subsystem != SDL_SYSWM_X11)
    return nullptr;
  Id = Info.info.x11.window;
  return Info.info.x11.display;
}

Display* DisplayOf(SDL_Window* W) {
  Window Id = 0;
  return DisplayOf(W, Id);
}

void ForgetWindow(SDL_Window* W) {
  Window Id = 0;
  if (DisplayOf(W, Id))
    GoneWindow = Id;
}

// Takes every expose of window W the X server has sent so far off SDL's
// connection before SDL reads them (a round trip: what the server sent
// before its answer).
void DropExposesSoFar(SDL_Window* W) {
  Window Id = 0;
  Display* D = DisplayOf(W, Id);
  if (!D)
    return;
  XSync(D, False);
  XEvent E;
  while (XCheckTypedWindowEvent(D, Id, Expose, &E)) {
  }
}

// What Open (OpenShmWindow, OpenPutWindow) makes of the window, or null when
// the window is not an X11 one.
template <class TOpen>
auto X11PresenterOf(SDL_Window* W, TOpen Open)
    -> decltype(Open(nullptr, 0, 0, 0, std::declval<std::string&>())) {
  SDL_SysWMinfo Info;
  SDL_VERSION(&Info.version);
  if (!SDL_GetWindowWMInfo(W, &Info) || Info.subsystem != SDL_SYSWM_X11)
    return nullptr;
  int Width = 0, Height = 0;
  SDL_GetWindowSize(W, &Width, &Height);
  std::string Why;
  return Open(Info.info.x11.display, Info.info.x11.window, Width, Height, Why);
}

// The window's XShm presenter (x11/xshm_present.h), or null when the window is
// not an X11 one or XShm cannot be used there. Direct: the Surface is to live
// in its shared image.
TShmWindowPtr ShmWindowOf(SDL_Window* W, bool Direct, TShmSegmentPtr Early, TShmLinkPtr Link) {
  return X11PresenterOf(W, [&](Display* D, Window T, int Width, int Height, std::string& Why) {
    return OpenShmWindow(D, T, Width, Height, Direct, std::move(Early), std::move(Link), Why);
  });
}

// Whether SDL runs its X11 driver, whose windows the XShm presenter serves.
bool OnX11Driver() {
  const char* Driver = SDL_GetCurrentVideoDriver();
  return Driver && std::strcmp(Driver, "x11") == 0;
}

// Our own connection to the display of SDL's X11 driver (x11/xshm_present.h),
// opened while the game starts up; SDL opened the one DISPLAY names.
TShmLinkPtr EarlyShmLink() {
  return OnX11Driver() ? PrepareShmLink(SDL_getenv("DISPLAY")) : nullptr;
}

// The segment for a window of Place on SDL's X11 driver whose pixels are to
// live in its shared image (x11/xshm_present.h), made before the window.
TShmSegmentPtr EarlyShmSegment(const TRect& Place) {
  return OnX11Driver() ? PrepareShmSegment(Place.Width(), Place.Height()) : nullptr;
}

// The window's XPutImage presenter (x11/xput_present.h), or null when the window
// is not an X11 one of a visual it can write.
TPutWindowPtr PutWindowOf(SDL_Window* W) {
  return X11PresenterOf(W, OpenPutWindow);
}
#else
using Display = void;
Display* DisplayOf(SDL_Window*) {
  return nullptr;
}
int XEventsQueued(Display*, int) {
  return 0;
}
int ConnectionNumber(Display*) {
  return -1;
}
constexpr int QueuedAlready = 0;
void InstallErrorHandler() {}
void NameForDisplayLost(const std::string&) {}
void ForgetWindow(SDL_Window*) {}
struct TShmWindow {};
using TShmWindowPtr = std::unique_ptr<TShmWindow>;
struct TShmSegment {};
using TShmSegmentPtr = std::unique_ptr<TShmSegment>;
TShmSegmentPtr EarlyShmSegment(const TRect&) {
  return nullptr;
}
struct TShmLink {};
using TShmLinkPtr = std::unique_ptr<TShmLink>;
TShmWindowPtr ShmWindowOf(SDL_Window*, bool, TShmSegmentPtr, TShmLinkPtr) {
  return nullptr;
}
TShmLinkPtr EarlyShmLink() {
  return nullptr;
}
void DropExposesSoFar(SDL_Window*) {}
std::shared_ptr<TPixelMemory> ShmSurfaceMemory(const TShmWindow&) {
  return nullptr;
}
void ShmPresent(TShmWindow&, const std::uint32_t*, int, int, const TDamage&) {}
struct TPutWindow {};
using TPutWindowPtr = std::unique_ptr<TPutWindow>;
TPutWindowPtr PutWindowOf(SDL_Window*) {
  return nullptr;
}
void PutPresent(TPutWindow&, const std::uint32_t*, int, int, const TDamage&) {}
void ShmForgetShown(TShmWindow&) {}
#endif

// When no display answers, SDL falls back to drivers that draw into memory
// (offscreen, dummy and its evdev variant): the game would run unseen until
// killed. Those are taken only when the user names one in SDL_VIDEODRIVER.
// Empty when the driver SDL chose shows a window; otherwise why not.
std::string InvisibleDriver() {
  const char* Asked = SDL_getenv("SDL_VIDEODRIVER");
  const char* Driver = SDL_GetCurrentVideoDriver();
  if ((Asked && *Asked) || !Driver)
    return "";
  std::string Name = Driver;
  if (Name != "offscreen" && Name != "dummy" && Name != "evdev")
    return "";
  const char* Display = SDL_getenv("DISPLAY");
  if (!Display || !*Display)
    return "there is no display to show it on (DISPLAY is not set)";
  return std::string("there is no display to show it on (nothing answers at DISPLAY=") + Display +
         ")";
}

// Wayland's client library, asked to connect with no XDG_RUNTIME_DIR to find
// its socket in, writes a line of its own on standard error and fails; SDL
// asks it whenever no X display answered. Where it cannot connect, SDL is
// given its other drivers, in its own order, so that a start with no display
// says only the game's line. A driver the user names is left alone.
void SkipUnreachableWayland() {
  if (const char* Asked = SDL_getenv("SDL_VIDEODRIVER"); Asked && *Asked)
    return;
  auto Absolute = [](const char* Name) {
    const char* Value = SDL_getenv(Name);
    return Value && Value[0] == '/';
  };
  if (SDL_getenv("WAYLAND_SOCKET") || Absolute("WAYLAND_DISPLAY") || Absolute("XDG_RUNTIME_DIR"))
    return;
  std::string Drivers;
  for (int I = 0; I < SDL_GetNumVideoDrivers(); ++I) {
    const char* Name = SDL_GetVideoDriver(I);
    if (!Name || std::strcmp(Name, "wayland") == 0)
      continue;
    if (!Drivers.empty())
      Drivers += ',';
    Drivers += Name;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, Drivers.c_str());
}

// SDL_Init of the video subsystem, without Xlib's compose table
// (x11/compose_table.h); whether it started.
bool StartSdl() {
#if defined(SDL_VIDEO_DRIVER_X11)
  const TComposeTableSkipped Skipped;
#endif
  return SDL_Init(SDL_INIT_VIDEO) == 0;
}

// The window is presented from its Surface: each rectangle the Surface
// changed in since the last present (a frame changes the hero's and the
// marker's squares), and only those, are sent to the screen. On a local X11
// display that is done with puts on a connection of our own (plain ones for
// small rectangles, XShm for large), without SDL's round trip to the server
// per present (x11/xshm_present.h). On any other X11 window it is done with plain
// puts (x11/xput_present.h), never through SDL's window surface, whose shared
// memory every user could reach. Elsewhere the
// rectangles go through the window's own surface, with no conversion when
// its format is the Surface's XRGB8888. SDL's default on X11 backs that surface
// with an OpenGL texture; the plain X11 image (XShm) was ten times faster per
// 800 x 600 present on a virtual X server (0.4 ms against 4.4 ms), so it is
// asked for, unless the user's SDL_FRAMEBUFFER_ACCELERATION says otherwise.
class TSdlBackend : public TBackend {
public:
  explicit TSdlBackend(const TDesktopOptions& O) : Options(O) {
    // Our signal watcher instead of SDL's handlers, which only queue SDL_QUIT
    // for a loop that may not be pumping (linux/signals.h).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    BlockWatchedSignals();
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The press that brings the focus counts, as on Windows: SDL drops a press
    // it reads within 10 ms of a focus event, which a busy machine makes of
    // the first click into the window (1 start in 2 lost one under load).
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    InstallErrorHandler();
    SkipUnreachableWayland();
    Started = StartSdl();
    // The watcher only now (linux/signals.h).
    int Fds[2];
    if (pipe2(Fds, O_NONBLOCK | O_CLOEXEC) == 0) {
      WakeRead = Fds[0];
      WakeWrite = Fds[1];
    }
    WatchSignals(
        [] {
          SDL_Event E{};
          E.type = SignalEvent;
          SDL_PushEvent(&E); // safe from any thread
          Wake();
        },
        [] { EndAllBoxProcesses(true); });
    if (!Started)
      InitError = SDL_GetError();
    else if (InitError = InvisibleDriver(); !InitError.empty()) {
      SDL_Quit();
      Started = false;
    } else
      Link = EarlyShmLink();
    Origin = SDL_GetPerformanceCounter();
  }
  ~TSdlBackend() override {
    SignalsIgnored();
    EndAllBoxProcesses(false); // before SDL, which their waiters wake, goes
    CloseWindow();
    if (Started)
      SDL_Quit();
  }

  bool OpenWindow(TForm& Form, std::string& Why) override;
  void CloseWindow() override;
  std::int64_t NowUs() override;
  TWindowEvent NextEvent(std::int64_t Until) override;
  void Present(TForm& Form) override;
  int OpenBox(const std::string& Title, const std::string& Message) override;
  bool BoxGone(int Id, std::int64_t Until) override;

private:
  // What E tells the application (Nothing for what it need not know).
  TWindowEvent Translate(const SDL_Event& E);
  // SDL's own box, when no box process could be started.
  void ShowHeldBox(const std::string& Title, const std::string& Message);
  // Puts what the Surface changed in since the last present on the window.
  void Show(TForm& Form);
  // Waits on SDL's X connection; whether SDL's queue holds events.
  bool WaitOnX(std::int64_t Now, std::int64_t Until);

  // The event the signal watcher queues: the loop ends as after a close
  // request, whatever OnClose says.
  static constexpr Uint32 SignalEvent = SDL_LASTEVENT - 1;
  // The event a box's waiter queues when the box has gone: the loop then
  // looks at its boxes (BoxGone).
  static constexpr Uint32 BoxGoneEvent = SDL_LASTEVENT - 2;

  TDesktopOptions Options;
  bool Started = false;
  std::string InitError;
  SDL_Window* Window = nullptr;
  TForm* Shown = nullptr;
  bool IconDue = false;      // given after the window's first present
  bool FirstPassDue = false; // the window's first pass has not waited yet
  std::uint64_t Origin = 0;
  // What the window shows of the Surface, through the presenter or window
  // surface PresentedTo (null before the first present).
  TShownDamage OnScreen;
  const void* PresentedTo = nullptr;
  SDL_Surface* Source = nullptr; // over the Surface's pixels
  TShmLinkPtr Link;              // the XShm presenter's connection, opening
  TShmWindowPtr Shm;             // the XShm presenter, if any
  TPutWindowPtr Put;             // else the XPutImage one; neither: SDL's window surface
  int Scale = 1;                 // every Surface pixel a Scale x Scale square of the window
  TScaledPixels Scaled;          // the window's pixels when Scale is not 1
  // SDL's X connection, waited on by the loop itself (null: SDL's own wait).
  Display* SdlDisplay = nullptr;
  std::int64_t LastPump = 0;
  bool Draining = false; // NextEvent takes what the last pump queued
};

// The scale the window opens at (Options.Scale, or the largest whose window
// fits the work area of the display holding the designed place) and its
// rectangle there.
int WindowScale(const TDesktopOptions& Options, const TForm& Form, TRect& Place) {
  Place = Rect(Form.Left, Form.Top, Form.Left + Form.Width, Form.Top + Form.Height);
  const SDL_Point At{Form.Left, Form.Top};
  SDL_Rect Usable{0, 0, 0, 0};
  const int Display = std::max(SDL_GetPointDisplayIndex(&At), 0);
  if (SDL_GetDisplayUsableBounds(Display, &Usable) != 0)
    SDL_GetDisplayBounds(Display, &Usable);
  const TRect Work = Rect(Usable.x, Usable.y, Usable.x + Usable.w, Usable.y + Usable.h);
  const int Scale = Options.Scale != AutoScale
                        ? std::clamp(Options.Scale, 1, MaxScale)
                        : FittingScale(Form.Width, Form.Height, 0, 0, Work.Width(), Work.Height());
  if (Scale != 1)
    Place = OntoWork(Form.Left * Scale, Form.Top * Scale, Form.Width * Scale, Form.Height * Scale,
                     Work);
  return Scale;
}

std::int64_t TSdlBackend::NowUs() {
  // Split so that the product cannot overflow however long the program runs.
  std::uint64_t Freq = SDL_GetPerformanceFrequency();
  std::uint64_t D = SDL_GetPerformanceCounter() - Origin;
  return std::int64_t(D / Freq * 1000000 + D % Freq * 1000000 / Freq);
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

TWindowEvent TSdlBackend::Translate(const SDL_Event& E) {
  switch (E.type) {
  case SDL_QUIT:
    return TWindowEvent{.Kind = TEventKind::Close};
  case SignalEvent:
    return TWindowEvent{.Kind = TEventKind::Stop};
  case BoxGoneEvent:
    return TWindowEvent{.Kind = TEventKind::BoxGone};
  case SDL_WINDOWEVENT:
    if (E.window.windowID != SDL_GetWindowID(Window))
      break;
    if (E.window.event == SDL_WINDOWEVENT_CLOSE)
      return TWindowEvent{.Kind = TEventKind::Close};
    if (E.window.event == SDL_WINDOWEVENT_EXPOSED) {
      if (Shm)
        ShmForgetShown(*Shm); // the system may have painted over what was put
      return TWindowEvent{.Kind = TEventKind::Repaint};
    }
    break;
  case SDL_MOUSEBUTTONDOWN: {
    bool Known = false;
    TMouseButton Button = ButtonOf(E.button.button, Known);
    if (!Known || E.button.windowID != SDL_GetWindowID(Window))
      break;
    const SDL_Keymod Mod = SDL_GetModState();
    return TWindowEvent{.Kind = TEventKind::Press,
                        .Button = Button,
                        .X = UnscaledPress(E.button.x, Scale),
                        .Y = UnscaledPress(E.button.y, Scale),
                        .Double = E.button.clicks == 2,
                        .Shift = (Mod & KMOD_SHIFT) != 0,
                        .Ctrl = (Mod & KMOD_CTRL) != 0,
                        .Alt = (Mod & KMOD_ALT) != 0};
  }
  default:
    break;
  }
  return TWindowEvent{};
}

// SDL's wait pumps its events again and again, each pump a read of the X
// connection that mostly finds nothing (16 reads a frame). This wait is one
// poll of the connection (and of the signal watcher's pipe) until Until or
// until something comes; SDL's pump runs only then, or when it has not run
// for PumpAtLeastUs. Whether the loop should look at SDL's queue.
bool TSdlBackend::WaitOnX(std::int64_t Now, std::int64_t Until) {
  // The pass after the window is shown paints at once. SDL's first pump
  // answers the window's map and focus with round trips of its own (0.5 ms
  // of the start here); it waits for the pass after the paint, so that the
  // first frame is on the screen sooner. The exposes the map made are older
  // than that paint's present, which shows the whole window: they are taken
  // away, or each would paint the window again. Once only: a wait of none
  // that never pumped would leave the window's events unread.
  if (std::exchange(FirstPassDue, false) && Until <= Now) {
    DropExposesSoFar(Window);
    return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  // Events already read (by Xlib, or queued by another thread) need no wait.
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) ||
      XEventsQueued(SdlDisplay, QueuedAlready) > 0) {
    SDL_PumpEvents();
    LastPump = Now;
    return true;
  }
  int Ms = -1;
  if (Until != TTimerSchedule::NoDeadline)
    Ms = int(std::clamp<std::int64_t>((Until - Now + 999) / 1000, 0, 1 << 30));
  const int Left = int(std::max<std::int64_t>(0, (LastPump + PumpAtLeastUs - Now + 999) / 1000));
  Ms = Ms < 0 ? Left : std::min(Ms, Left);
  pollfd Fds[2] = {{ConnectionNumber(SdlDisplay), POLLIN, 0}, {WakeRead, POLLIN, 0}};
  const int Ready = poll(Fds, WakeRead >= 0 ? 2 : 1, Ms);
  if (Ready > 0 && (Fds[1].revents & POLLIN))
    DrainWake();
  Now = NowUs();
  if (Ready > 0 || Now - LastPump >= PumpAtLeastUs) {
    SDL_PumpEvents();
    LastPump = Now;
  }
  return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TWindowEvent TSdlBackend::NextEvent(std::int64_t Until) {
  // Wait for an event, or until Until (rounded up, so the wait never ends
  // just before it and spins); then take what else waits, up to the first
  // event the application is to know of.
  std::int64_t Now = NowUs();
  SDL_Event E;
  if (SdlDisplay) {
    // A wait and one pump, then every event the pump queued, without
    // pumping again, until the queue is empty.
    if (!Draining && !WaitOnX(Now, Until))
      return TWindowEvent{};
    Draining = true;
    while (SDL_PeepEvents(&E, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
      if (TWindowEvent T = Translate(E); T.Kind != TEventKind::Nothing)
        return T;
    Draining = false;
    return TWindowEvent{};
  }
  int Got;
  if (Until <= Now)
    Got = SDL_PollEvent(&E);
  else if (Until == TTimerSchedule::NoDeadline)
    Got = SDL_WaitEvent(&E);
  else
    Got =
        SDL_WaitEventTimeout(&E, int(std::min<std::int64_t>((Until - Now + 999) / 1000, 1 << 30)));
  for (; Got; Got = SDL_PollEvent(&E))
    if (TWindowEvent T = Translate(E); T.Kind != TEventKind::Nothing)
      return T;
  return TWindowEvent{};
}

void TSdlBackend::Present(TForm& Form) {
  Show(Form);
  if (IconDue && PresentedTo) {
    IconDue = false;
    GiveWindowIcon(Window, Options);
  }
}

void TSdlBackend::Show(TForm& Form) {
  SDL_Surface* Target = Window && !Shm && !Put ? SDL_GetWindowSurface(Window) : nullptr;
  const void* To = Shm   ? static_cast<const void*>(Shm.get())
                   : Put ? static_cast<const void*>(Put.get())
                         : Target;
  const TBitmap& S = Form.Surface;
  if (!To || S.Empty())
    return;
  // Only the rectangles the Surface changed in since the last present; all
  // of it when the window's surface is new (made anew, or resized).
  if (To != PresentedTo)
    OnScreen.Invalidate();
  PresentedTo = To;
  TDamage D;
  if (!OnScreen.Take(S, D))
    return;
  // At a scale the window's pixels are the Surface's blown up, and D their
  // rectangles: the same presents, of a larger picture.
  const std::uint32_t* Picture = S.ScanLine(0);
  int Width = S.Width(), Height = S.Height();
  if (Scale != 1) {
    Scaled.Update(S, Scale, D);
    Picture = Scaled.Pixels();
    Width = Scaled.Width();
    Height = Scaled.Height();
  }
  if (Shm) {
    ShmPresent(*Shm, Picture, Width, Height, D);
    return;
  }
  if (Put) {
    PutPresent(*Put, Picture, Width, Height, D);
    return;
  }
  // SDL only reads the pixels. The surface over them is kept while they stay
  // where they are, and so is SDL's blit from it to the window's surface.
  std::uint32_t* Pixels = const_cast<std::uint32_t*>(Picture);
  if (!Source || Source->pixels != Pixels || Source->w != Width || Source->h != Height) {
    SDL_FreeSurface(Source);
    Source = SDL_CreateRGBSurfaceWithFormatFrom(Pixels, Width, Height, 32, Width * 4,
                                                SDL_PIXELFORMAT_RGB888);
    if (!Source)
      return;
  }
  if (D.All) {
    SDL_BlitSurface(Source, nullptr, Target, nullptr);
    SDL_UpdateWindowSurface(Window);
  } else {
    // A small rectangle (the hero's square) is copied row by row: SDL's blit
    // costs some 6 us a call on the X11 window surface whatever its size.
    // A large one goes through that blit, whose stores bypass the cache and
    // so leave the X server's read of the shared image cheaper.
    const bool Plain = Target->format->format == SDL_PIXELFORMAT_XRGB8888 && !SDL_MUSTLOCK(Target);
    const SDL_Rect Whole{0, 0, Target->w, Target->h};
    std::array<SDL_Rect, std::tuple_size_v<decltype(D.Rects)>> Rects;
    int N = 0;
    for (int I = 0; I < D.Count; ++I) {
      const TRect& R = D.Rects[std::size_t(I)];
      const SDL_Rect From{R.Left, R.Top, R.Width(), R.Height()};
      SDL_Rect& To = Rects[std::size_t(N)];
      if (!SDL_IntersectRect(&From, &Whole, &To))
        continue;
      ++N;
      if (!Plain || To.w * To.h > 4096) {
        SDL_Rect At = To;
        SDL_BlitSurface(Source, &To, Target, &At);
        continue;
      }
      for (int Y = To.y; Y < To.y + To.h; ++Y)
        std::memcpy(static_cast<std::uint8_t*>(Target->pixels) + std::size_t(Y) * Target->pitch +
                        std::size_t(To.x) * 4,
                    Pixels + std::size_t(Y) * std::size_t(Width) + To.x, std::size_t(To.w) * 4);
    }
    SDL_UpdateWindowSurfaceRects(Window, Rects.data(), N);
  }
}

bool TSdlBackend::OpenWindow(TForm& Form, std::string& Why) {
  NameForDisplayLost(Application.Title);
  if (!Started) {
    Why = InitError;
    return false;
  }
  // Hidden until its surface exists: making the surface may make SDL create
  // the window anew, which must not happen to a window already on screen.
  Uint32 Flags = SDL_WINDOW_HIDDEN | (Form.BorderStyle == bsNone ? SDL_WINDOW_BORDERLESS : 0);
  TRect Place;
  Scale = WindowScale(Options, Form, Place);
  // At its own size the window's pixels are the Surface's: the Surface lives
  // in the shared image, and a view advance is put from it with no copy.
  TShmSegmentPtr Early = Scale == 1 ? EarlyShmSegment(Place) : nullptr;
  Window = SDL_CreateWindow(Form.Caption.c_str(), Place.Left, Place.Top, Place.Width(),
                            Place.Height(), Flags);
  if (!Window) {
    Why = SDL_GetError();
    return false;
  }
  Shown = &Form;
  SdlDisplay = DisplayOf(Window);
  LastPump = NowUs();
  Shm = ShmWindowOf(Window, Scale == 1, std::move(Early), std::move(Link));
  if (Shm)
    Form.Surface.UseMemory(ShmSurfaceMemory(*Shm));
  else
    Put = PutWindowOf(Window);
  if (!Shm && !Put)
    SDL_GetWindowSurface(Window);
  NameWindow(Window, Options);
  IconDue = true;
  FirstPassDue = true;
  SDL_ShowWindow(Window);
  SignalsStopLoop();
  return true;
}

void TSdlBackend::CloseWindow() {
  SignalsIgnored();
  EndAllBoxProcesses(false);
  if (!Window)
    return;
  ForgetWindow(Window);
  SdlDisplay = nullptr;
  Draining = false;
  Shm.reset(); // its last put done before the window goes
  Put.reset();
  SDL_DestroyWindow(Window);
  Window = nullptr;
  PresentedTo = nullptr;
  SDL_FreeSurface(Source);
  Source = nullptr;
  Shown = nullptr;
}

void TSdlBackend::ShowHeldBox(const std::string& Title, const std::string& Message) {
  // SDL's own box, which holds the loop until it is dismissed. The message
  // itself is on standard error already (TApplication). Only over our X11
  // window: SDL then shows its X11 box and no other; for a box of no window
  // it would try a dialog program found on PATH (error_box.h).
  SDL_SysWMinfo Info;
  SDL_VERSION(&Info.version);
  if (!Window || !SDL_GetWindowWMInfo(Window, &Info) || Info.subsystem != SDL_SYSWM_X11) {
    std::fprintf(stderr, "%s: cannot show the error box: no box process could be started\n",
                 Title.c_str());
    return;
  }
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, Title.c_str(), Message.c_str(), Window) != 0)
    std::fprintf(stderr, "%s: cannot show the error box: %s\n", Title.c_str(), SDL_GetError());
}

int TSdlBackend::OpenBox(const std::string& Title, const std::string& Message) {
  int Pid = StartBoxProcess(Title, Message, [] {
    SDL_Event E{};
    E.type = BoxGoneEvent;
    SDL_PushEvent(&E); // safe from any thread
    Wake();
  });
  if (Pid > 0)
    return Pid;
  ShowHeldBox(Title, Message);
  return 0;
}

bool TSdlBackend::BoxGone(int Id, std::int64_t Until) {
  int Ms = -1;
  if (Until != TTimerSchedule::NoDeadline)
    Ms = int(std::clamp<std::int64_t>((Until - NowUs()) / 1000, 0, 1 << 30));
  return !BoxProcessUp(Id, Ms);
}

} // namespace

std::unique_ptr<TBackend> MakeSdlBackend(const TDesktopOptions& Options) {
  RunErrorBoxProcess();
  return std::make_unique<TSdlBackend>(Options);
}

std::unique_ptr<TBackend> MakeDesktopBackend(const TDesktopOptions& Options) {
  return MakeSdlBackend(Options);
}
