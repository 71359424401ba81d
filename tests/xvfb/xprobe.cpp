// xprobe: the few X11 requests the real-window test needs and no stock tool
// makes without ImageMagick: reading screen pixels and sending a window the
// window manager's close request.
//
//   xprobe find NAME MS             wait up to MS ms for a viewable window
//                                   named NAME; print "ID X Y W H"
//   xprobe pixel X Y [X Y ...]      print each screen pixel as RRGGBB ("none" off screen)
//   xprobe wait-pixel X Y RRGGBB MS wait up to MS ms for that pixel colour
//   xprobe shot FILE                write the whole screen as a binary PPM
//   xprobe close ID                 send WM_DELETE_WINDOW to window ID
//
// Exit status 0 on success, 1 when a wait runs out or a window is missing,
// 2 on bad arguments or no display.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

Display* Dpy = nullptr;

int Fail(const char* Message) {
  std::fprintf(stderr, "xprobe: %s\n", Message);
  return 2;
}

unsigned long Channel(unsigned long Pixel, unsigned long Mask) {
  if (!Mask)
    return 0;
  while (!(Mask & 1)) {
    Mask >>= 1;
    Pixel >>= 1;
  }
  return (Pixel & Mask) * 255 / Mask;
}

// The screen pixel at (X, Y) as 0xRRGGBB; -1 outside the screen.
long ScreenPixel(int X, int Y) {
  Window Root = DefaultRootWindow(Dpy);
  XWindowAttributes A;
  XGetWindowAttributes(Dpy, Root, &A);
  if (X < 0 || Y < 0 || X >= A.width || Y >= A.height)
    return -1;
  XImage* I = XGetImage(Dpy, Root, X, Y, 1, 1, AllPlanes, ZPixmap);
  if (!I)
    return -1;
  unsigned long P = XGetPixel(I, 0, 0);
  long C = long(Channel(P, I->red_mask) << 16 | Channel(P, I->green_mask) << 8 |
                Channel(P, I->blue_mask));
  XDestroyImage(I);
  return C;
}

// A viewable window named Name at or below W (no window manager reparents
// on a bare server, but a few levels cost nothing).
Window FindNamed(Window W, const char* Name, int Depth) {
  // WM_NAME as stored, whatever its encoding: the names looked for are ASCII.
  XTextProperty P{};
  XWindowAttributes A;
  if (XGetWMName(Dpy, W, &P) && P.value) {
    bool Match =
        P.format == 8 && P.nitems == std::strlen(Name) && std::memcmp(P.value, Name, P.nitems) == 0;
    XFree(P.value);
    if (Match && XGetWindowAttributes(Dpy, W, &A) && A.map_state == IsViewable)
      return W;
  }
  if (Depth == 0)
    return 0;
  Window Root, Parent, *Kids = nullptr;
  unsigned Count = 0;
  Window Found = 0;
  if (XQueryTree(Dpy, W, &Root, &Parent, &Kids, &Count)) {
    for (unsigned I = 0; I < Count && !Found; ++I)
      Found = FindNamed(Kids[I], Name, Depth - 1);
    if (Kids)
      XFree(Kids);
  }
  return Found;
}

template <class F>
bool WaitFor(long Ms, F Done) {
  auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
  while (!Done()) {
    if (std::chrono::steady_clock::now() >= End)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

int Find(const char* Name, long Ms) {
  Window W = 0;
  if (!WaitFor(Ms, [&] { return (W = FindNamed(DefaultRootWindow(Dpy), Name, 3)) != 0; }))
    return 1;
  XWindowAttributes A;
  XGetWindowAttributes(Dpy, W, &A);
  int X = 0, Y = 0;
  Window Child;
  XTranslateCoordinates(Dpy, W, DefaultRootWindow(Dpy), 0, 0, &X, &Y, &Child);
  std::printf("%lu %d %d %d %d\n", W, X, Y, A.width, A.height);
  return 0;
}

int Shot(const char* File) {
  Window Root = DefaultRootWindow(Dpy);
  XWindowAttributes A;
  XGetWindowAttributes(Dpy, Root, &A);
  XImage* I = XGetImage(Dpy, Root, 0, 0, unsigned(A.width), unsigned(A.height), AllPlanes, ZPixmap);
  if (!I)
    return Fail("cannot read the screen");
  std::FILE* F = std::fopen(File, "wb");
  if (!F) {
    XDestroyImage(I);
    return Fail("cannot write the file");
  }
  std::fprintf(F, "P6\n%d %d\n255\n", A.width, A.height);
  for (int Y = 0; Y < A.height; ++Y)
    for (int X = 0; X < A.width; ++X) {
      unsigned long P = XGetPixel(I, X, Y);
      unsigned char Rgb[3] = {(unsigned char)Channel(P, I->red_mask),
                              (unsigned char)Channel(P, I->green_mask),
                              (unsigned char)Channel(P, I->blue_mask)};
      std::fwrite(Rgb, 1, 3, F);
    }
  XDestroyImage(I);
  return std::fclose(F) == 0 ? 0 : Fail("cannot write the file");
}

int Close(Window W) {
  XEvent E{};
  E.xclient.type = ClientMessage;
  E.xclient.window = W;
  E.xclient.message_type = XInternAtom(Dpy, "WM_PROTOCOLS", False);
  E.xclient.format = 32;
  E.xclient.data.l[0] = long(XInternAtom(Dpy, "WM_DELETE_WINDOW", False));
  E.xclient.data.l[1] = CurrentTime;
  if (!XSendEvent(Dpy, W, False, NoEventMask, &E))
    return 1;
  XSync(Dpy, False);
  return 0;
}

long Number(const char* S) {
  char* End = nullptr;
  long V = std::strtol(S, &End, 0);
  if (!*S || *End) {
    std::fprintf(stderr, "xprobe: not a number: %s\n", S);
    std::exit(2);
  }
  return V;
}

} // namespace

int main(int Argc, char** Argv) {
  if (Argc < 2)
    return Fail("usage: xprobe find|pixel|wait-pixel|shot|close ...");
  Dpy = XOpenDisplay(nullptr);
  if (!Dpy)
    return Fail("cannot open the display");
  std::string Cmd = Argv[1];
  int Result = 2;
  if (Cmd == "find" && Argc == 4) {
    Result = Find(Argv[2], Number(Argv[3]));
  } else if (Cmd == "pixel" && Argc >= 4 && Argc % 2 == 0) {
    for (int I = 2; I < Argc; I += 2) {
      long C = ScreenPixel(int(Number(Argv[I])), int(Number(Argv[I + 1])));
      if (C < 0)
        std::printf("none\n");
      else
        std::printf("%06lX\n", C);
    }
    Result = 0;
  } else if (Cmd == "wait-pixel" && Argc == 6) {
    int X = int(Number(Argv[2])), Y = int(Number(Argv[3]));
    long Want = std::strtol(Argv[4], nullptr, 16);
    Result = WaitFor(Number(Argv[5]), [&] { return ScreenPixel(X, Y) == Want; }) ? 0 : 1;
  } else if (Cmd == "shot" && Argc == 3) {
    Result = Shot(Argv[2]);
  } else if (Cmd == "close" && Argc == 3) {
    Result = Close(Window(Number(Argv[2])));
  } else {
    Result = Fail("bad arguments");
  }
  XCloseDisplay(Dpy);
  return Result;
}
