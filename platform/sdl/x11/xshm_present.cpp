// SPDX-License-Identifier: Zlib
#include "platform/sdl/x11/xshm_present.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

// Last: Xlib's internal header (for _XSend) defines min and max as macros.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace {

// The X errors of the set-up's requests on our connection: recorded, never
// passed to Xlib's default handler, which would end the game (an XShmAttach
// on a server that cannot see our memory fails so). Errors of any other
// connection go to the handler that was in place.
Display* Watched = nullptr;
XErrorHandler Outer = nullptr;
bool SetupFailed = false;

int CatchSetupError(Display* D, XErrorEvent* E) {
  if (D != Watched)
    return Outer ? Outer(D, E) : 0;
  SetupFailed = true;
  return 0;
}

class TSetupErrors {
public:
  explicit TSetupErrors(Display* D) {
    Watched = D;
    SetupFailed = false;
    Outer = XSetErrorHandler(CatchSetupError);
  }
  ~TSetupErrors() {
    XSetErrorHandler(Outer);
    Watched = nullptr;
  }
  TSetupErrors(const TSetupErrors&) = delete;
  TSetupErrors& operator=(const TSetupErrors&) = delete;
  // Waits for every request so far: whether none of them failed.
  bool Succeeded() {
    XSync(Watched, False);
    return !SetupFailed;
  }
};

bool Refused() {
  const char* No = std::getenv("TILEWALK_NO_XSHM");
  return No && *No && std::strcmp(No, "0") != 0;
}

bool LocalDisplay(const char* Name) {
  return Name && (Name[0] == ':' || std::strncmp(Name, "unix:", 5) == 0);
}

// A window whose pixels are 0x00RRGGBB words, as the Surface's. SDL gives its
// windows a DirectColor visual where the server has one (Xvfb does): its
// pixels are the same words, looked up in the window's colormap, and SDL's
// own window surface writes them unchanged too.
bool XrgbVisual(const XWindowAttributes& A) {
  const Visual* V = A.visual;
  return (A.depth == 24 || A.depth == 32) && V &&
         (V->c_class == TrueColor || V->c_class == DirectColor) && V->red_mask == 0xFF0000 &&
         V->green_mask == 0xFF00 && V->blue_mask == 0xFF;
}

// Reads completions until at most Left presents are outstanding; those the
// connection has already read cost no system call.
void WaitForPuts(TShmWindow& W, int Left) {
  XEvent E;
  while (W.Pending > 0 && (W.Pending > Left || XEventsQueued(W.D, QueuedAlready) > 0)) {
    XNextEvent(W.D, &E); // our connection asks for no other events
    if (E.type == W.CompletionType)
      --W.Pending;
  }
}

TShmWindowPtr Fail(std::string& Why, const char* Reason) {
  Why = Reason;
  return nullptr;
}

// A row of N pixels into the shared image. A long one is written around the
// cache: the X server reads it next, from another core, and the line stays
// out of ours until the next write to it two presents later.
void CopyRow(std::uint32_t* To, const std::uint32_t* From, int N) {
#if defined(__SSE2__)
  if (N >= 256) {
    while ((reinterpret_cast<std::uintptr_t>(To) & 15) != 0 && N > 0) {
      *To++ = *From++;
      --N;
    }
    for (; N >= 4; N -= 4, To += 4, From += 4)
      _mm_stream_si128(reinterpret_cast<__m128i*>(To),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(From)));
  }
#endif
  std::memcpy(To, From, std::size_t(N) * 4);
}

bool Overlap(const TRect& A, const TRect& B) {
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

long long Area(const TRect& R) {
  return (long long)R.Width() * R.Height();
}

// Joins rectangles that overlap or touch into one where it covers no more
// pixels than the two: the hero's old and new squares, a sprite drawn twice.
void Merge(TDamage& Put) {
  for (bool Joined = true; Joined;) {
    Joined = false;
    for (int I = 0; I < Put.Count && !Joined; ++I) {
      for (int J = I + 1; J < Put.Count && !Joined; ++J) {
        TRect& A = Put.Rects[std::size_t(I)];
        const TRect& B = Put.Rects[std::size_t(J)];
        if (A.Left > B.Right || B.Left > A.Right || A.Top > B.Bottom || B.Top > A.Bottom)
          continue;
        const TRect U{std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
                      std::max(A.Bottom, B.Bottom)};
        if (Area(U) > Area(A) + Area(B))
          continue;
        A = U;
        Put.Rects[std::size_t(J)] = Put.Rects[std::size_t(--Put.Count)];
        Joined = true;
      }
    }
  }
}

std::uint32_t* PartOf(TShmWindow& W, int Part) {
  return W.PartPixels.get() + std::size_t(Part) * ShownPartPixels;
}

// Whether part Part is R with the pixels Pixels now holds there.
bool Shows(TShmWindow& W, int Part, const TRect& R, const std::uint32_t* Pixels, int Width) {
  const TRect& P = W.Parts[std::size_t(Part)];
  if (P.Left != R.Left || P.Top != R.Top || P.Right != R.Right || P.Bottom != R.Bottom ||
      Area(P) == 0)
    return false;
  const std::uint32_t* Shown = PartOf(W, Part);
  const std::size_t Row = std::size_t(R.Width()) * 4;
  for (int Y = R.Top; Y < R.Bottom; ++Y, Shown += R.Width())
    if (std::memcmp(Shown, Pixels + std::size_t(Y) * std::size_t(Width) + R.Left, Row) != 0)
      return false;
  return true;
}

// Leaves out of Put the small rectangles the window shows already; forgets
// the parts the rest will be put over, then keeps the small ones put.
void LeaveOutShown(TShmWindow& W, TDamage& Put, const std::uint32_t* Pixels, int Width) {
  for (int I = 0; I < Put.Count;) {
    const TRect& R = Put.Rects[std::size_t(I)];
    bool Shown = false;
    for (int Part = 0; Part < ShownParts && !Shown && Area(R) <= ShownPartPixels; ++Part)
      Shown = Shows(W, Part, R, Pixels, Width);
    if (Shown)
      Put.Rects[std::size_t(I)] = Put.Rects[std::size_t(--Put.Count)];
    else
      ++I;
  }
  for (int I = 0; I < Put.Count; ++I)
    for (TRect& P : W.Parts)
      if (Overlap(P, Put.Rects[std::size_t(I)]))
        P = TRect{};
  for (int I = 0; I < Put.Count; ++I) {
    const TRect& R = Put.Rects[std::size_t(I)];
    if (Area(R) > ShownPartPixels)
      continue;
    const int Part = W.NextPart;
    W.NextPart = (W.NextPart + 1) % ShownParts;
    W.Parts[std::size_t(Part)] = R;
    std::uint32_t* To = PartOf(W, Part);
    for (int Y = R.Top; Y < R.Bottom; ++Y, To += R.Width())
      std::memcpy(To, Pixels + std::size_t(Y) * std::size_t(Width) + R.Left,
                  std::size_t(R.Width()) * 4);
  }
}

// Whether D's server has MIT-SHM. The extension is asked for first:
// XShmQueryVersion on a server without it writes Xlib's "extension "MIT-SHM"
// missing" line on standard error.
bool HasShm(Display* D) {
  int Major = 0, Minor = 0;
  Bool Pixmaps = False;
  return XShmQueryExtension(D) && XShmQueryVersion(D, &Major, &Minor, &Pixmaps);
}

// Our own connection to the display Name, and whether its server has
// MIT-SHM: Link's when it opened that display, else opened here.
Display* OwnConnection(TShmLinkPtr Link, const char* Name, bool& Shm) {
  if (Link) {
    if (Link->Opening.joinable())
      Link->Opening.join();
    if (Link->D && Link->Name == Name) {
      Shm = Link->Shm;
      return std::exchange(Link->D, nullptr);
    }
  }
  Display* D = XOpenDisplay(Name);
  Shm = D && HasShm(D);
  return D;
}

// A segment of Bytes mapped here (mode 0600), or null with Why saying why.
// Pages: its pages are asked for at once (PrefaultPixels), on a thread of
// their own when OnThread.
TShmSegmentPtr MakeSegment(std::size_t Bytes, bool Pages, bool OnThread, std::string& Why) {
  auto S = std::make_unique<TShmSegment>();
  S->Bytes = Bytes;
  S->Id = shmget(IPC_PRIVATE, Bytes, IPC_CREAT | 0600);
  if (S->Id < 0) {
    Why = "no shared memory segment (shmget)";
    return nullptr;
  }
  void* At = shmat(S->Id, nullptr, 0);
  if (At == reinterpret_cast<void*>(-1)) {
    Why = "cannot map the shared memory segment (shmat)";
    return nullptr; // removed by S
  }
  S->At = At;
  // Marked for removal at once, so that it goes with its last user however
  // the game ends, killed before the server has attached it too: Linux
  // lets a segment so marked be attached while it lives.
  shmctl(S->Id, IPC_RMID, nullptr);
  if (!Pages)
    return S;
  const auto Ask = [P = static_cast<std::uint32_t*>(At), N = Bytes / 4] { PrefaultPixels(P, N); };
  if (!OnThread) {
    Ask();
    return S;
  }
  try {
    S->Pages = std::thread(Ask);
  } catch (const std::system_error&) {
    Ask(); // no thread to be had: asked for here
  }
  return S;
}

} // namespace

TShmMemory::~TShmMemory() {
  shmdt(Data);
}

void TShmMemory::Settle() {
  if (Reader)
    WaitForPuts(*Reader, 0);
  Busy = false;
}

TShmWindow::~TShmWindow() {
  if (D) {
    WaitForPuts(*this, 0);
    if (Memory) {
      Memory->Reader = nullptr;
      Memory->Busy = false;
    }
    if (Attached)
      XShmDetach(D, &Segment);
    if (Gc)
      XFreeGC(D, Gc);
    if (Image) {
      Image->data = nullptr; // the segment's, not Xlib's to free
      XDestroyImage(Image);
    }
    XCloseDisplay(D); // waits for the server to be done with the segment
  }
}

TShmSegment::~TShmSegment() {
  if (Pages.joinable())
    Pages.join();
  if (At)
    shmdt(At);
  if (Id >= 0)
    shmctl(Id, IPC_RMID, nullptr);
}

TShmLink::~TShmLink() {
  if (Opening.joinable())
    Opening.join();
  if (D)
    XCloseDisplay(D);
}

TShmLinkPtr PrepareShmLink(const char* Name) {
  // Xlib (1.8 on) makes itself safe for threads as it loads; without that,
  // a second thread's requests could take its shared tables from SDL's.
  if (Refused() || !LocalDisplay(Name) || !_Xglobal_lock)
    return nullptr;
  auto L = std::make_unique<TShmLink>();
  L->Name = Name;
  try {
    L->Opening = std::thread([Link = L.get()] {
      Link->D = XOpenDisplay(Link->Name.c_str());
      Link->Shm = Link->D && HasShm(Link->D);
    });
  } catch (const std::system_error&) {
    return nullptr; // opened with the window
  }
  return L;
}

TShmSegmentPtr PrepareShmSegment(int Width, int Height) {
  // SDL opens the display DISPLAY names; another machine's would not reach
  // the segment (OpenShmWindow asks its connection itself).
  if (Refused() || !LocalDisplay(std::getenv("DISPLAY")) || Width <= 0 || Height <= 0)
    return nullptr;
  std::string Why; // the window makes its own segment, and says why not
  return MakeSegment(std::size_t(Width) * std::size_t(Height) * 4, true, true, Why);
}

TShmWindowPtr OpenShmWindow(Display* Owner, Window Target, int Width, int Height, bool Direct,
                            TShmSegmentPtr Early, TShmLinkPtr Link, std::string& Why) {
  if (Refused())
    return Fail(Why, "TILEWALK_NO_XSHM is set");
  const char* Name = DisplayString(Owner);
  if (!LocalDisplay(Name))
    return Fail(Why, "the display is not local");
  if (Width <= 0 || Height <= 0)
    return Fail(Why, "the window is empty");
  auto W = std::make_unique<TShmWindow>();
  W->Target = Target;
  bool Shm = false;
  W->D = OwnConnection(std::move(Link), Name, Shm);
  if (!W->D)
    return Fail(Why, "cannot open a second connection to the display");
  if (!Shm)
    return Fail(Why, "the X server has no MIT-SHM");
  TSetupErrors Errors(W->D);
  // The window was made on SDL's connection: it must have reached the server
  // before ours names it.
  XSync(Owner, False);
  XWindowAttributes A{};
  if (!XGetWindowAttributes(W->D, Target, &A) || !Errors.Succeeded())
    return Fail(Why, "the window cannot be read");
  if (!XrgbVisual(A))
    return Fail(Why, "the window is not 24-bit TrueColor or DirectColor");
  W->Height = Height;
  W->Direct = Direct;
  W->Image = XShmCreateImage(W->D, A.visual, unsigned(A.depth), ZPixmap, nullptr, &W->Segment,
                             unsigned(Width), unsigned(Height * (Direct ? 1 : ShmCopies)));
  const int Native = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  // The Surface's rows lie end to end: living in the image, so must its.
  if (!W->Image || W->Image->bits_per_pixel != 32 || W->Image->byte_order != Native ||
      W->Image->bytes_per_line < Width * 4 || (Direct && W->Image->bytes_per_line != Width * 4))
    return Fail(Why, "the X server's image is not 32-bit XRGB");
  const std::size_t Bytes = std::size_t(W->Image->bytes_per_line) * std::size_t(W->Image->height);
  // Direct: the first paint writes all of the Surface, so its pages are
  // asked for at once.
  if (!Direct || !Early || Early->Bytes != Bytes)
    Early = MakeSegment(Bytes, Direct, false, Why);
  if (!Early)
    return nullptr;
  if (Early->Pages.joinable())
    Early->Pages.join();
  W->Segment.shmid = std::exchange(Early->Id, -1);
  void* At = std::exchange(Early->At, nullptr);
  W->Memory = std::make_shared<TShmMemory>(At, Bytes / 4);
  W->Memory->Reader = W.get();
  W->Segment.shmaddr = W->Image->data = static_cast<char*>(At);
  W->Segment.readOnly = False;
  XShmAttach(W->D, &W->Segment);
  const bool Attached = Errors.Succeeded();
  if (!Attached) // a server that cannot reach our memory (another machine's)
    return Fail(Why, "the X server cannot attach the shared memory (XShmAttach)");
  W->Attached = true;
  W->PartPixels = std::make_unique<std::uint32_t[]>(std::size_t(ShownParts) * ShownPartPixels);
  W->Plain.format = ZPixmap;
  W->Plain.byte_order = W->Image->byte_order;
  W->Plain.bitmap_unit = W->Image->bitmap_unit;
  W->Plain.bitmap_bit_order = W->Image->bitmap_bit_order;
  W->Plain.bitmap_pad = 32;
  W->Plain.depth = W->Image->depth;
  W->Plain.bits_per_pixel = 32;
  W->Plain.red_mask = W->Image->red_mask;
  W->Plain.green_mask = W->Image->green_mask;
  W->Plain.blue_mask = W->Image->blue_mask;
  W->Gc = XCreateGC(W->D, Target, 0, nullptr);
  W->CompletionType = XShmGetEventBase(W->D) + ShmCompletion;
  return W;
}

std::shared_ptr<TPixelMemory> ShmSurfaceMemory(const TShmWindow& W) {
  if (!W.Direct)
    return nullptr;
  return W.Memory;
}

void ShmPresent(TShmWindow& W, const std::uint32_t* Pixels, int Width, int Height,
                const TDamage& D) {
  const int ImageW = std::min(Width, W.Image->width);
  const int ImageH = std::min(Height, W.Height);
  // The rectangles inside the window.
  TDamage Put = ClippedDamage(D, ImageW, ImageH);
  Merge(Put);
  LeaveOutShown(W, Put, Pixels, Width);
  // Pixels that live in the shared image are put from where they are, the
  // whole window (a first present) too; others in a one-copy image (a
  // Surface that left it) go plain. A whole window copied into the shared
  // image goes plain: the copy would fault in a whole copy of the window, in
  // our process and the server's, for one read (a start took 470 page faults
  // more so).
  const bool InImage =
      W.Direct && Pixels == W.Memory->Data && Width == W.Image->width && Height == W.Height;
  const auto Plain = [&](const TRect& R) {
    if (W.Direct)
      return !InImage || (!D.All && Area(R) <= PlainPutPixels);
    return D.All || Area(R) <= PlainPutPixels;
  };
  int LastShared = -1; // the last rectangle put through the shared image
  for (int I = 0; I < Put.Count; ++I)
    if (!Plain(Put.Rects[std::size_t(I)]))
      LastShared = I;
  if (Put.Count == 0)
    return;
  // The pixels as an image of Xlib's, for the plain puts (it only reads
  // them); made again only when they moved or changed size.
  char* Data = reinterpret_cast<char*>(const_cast<std::uint32_t*>(Pixels));
  if (W.Plain.data != Data || W.Plain.width != Width || W.Plain.height != Height) {
    W.Plain.width = Width;
    W.Plain.height = Height;
    W.Plain.bytes_per_line = Width * 4;
    W.Plain.data = Data;
    if (!XInitImage(&W.Plain)) {
      W.Plain.data = nullptr;
      return;
    }
  }
  // The copy written now was last put ShmCopies presents through it ago.
  if (LastShared >= 0)
    WaitForPuts(W, ShmCopies - 1);
  const int Base = W.Next * W.Height;
  for (int I = 0; I < Put.Count; ++I) {
    const TRect& R = Put.Rects[std::size_t(I)];
    if (Plain(R)) {
      XPutImage(W.D, W.Target, W.Gc, &W.Plain, R.Left, R.Top, R.Left, R.Top, unsigned(R.Width()),
                unsigned(R.Height()));
      continue;
    }
    if (InImage) {
      XShmPutImage(W.D, W.Target, W.Gc, W.Image, R.Left, R.Top, R.Left, R.Top, unsigned(R.Width()),
                   unsigned(R.Height()), I == LastShared ? True : False);
      continue;
    }
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      CopyRow(reinterpret_cast<std::uint32_t*>(
                  W.Image->data + std::size_t(Base + Y) * std::size_t(W.Image->bytes_per_line)) +
                  R.Left,
              Pixels + std::size_t(Y) * std::size_t(Width) + R.Left, R.Width());
#if defined(__SSE2__)
    _mm_sfence(); // the streamed rows are in memory before the server is asked to read them
#endif
    // Requests are done in order: the last one's completion says all are.
    XShmPutImage(W.D, W.Target, W.Gc, W.Image, R.Left, Base + R.Top, R.Left, R.Top,
                 unsigned(R.Width()), unsigned(R.Height()), I == LastShared ? True : False);
  }
  if (LastShared >= 0) {
    ++W.Pending;
    W.Next = W.Direct ? 0 : (W.Next + 1) % ShmCopies;
    W.Memory->Busy = InImage;
  }
  // Sends the requests without XFlush's read of the connection after them,
  // which finds nothing but for a completion (read when one is waited for).
  LockDisplay(W.D);
  _XSend(W.D, nullptr, 0);
  UnlockDisplay(W.D);
}

void ShmForgetShown(TShmWindow& W) {
  W.Parts.fill(TRect{});
}
