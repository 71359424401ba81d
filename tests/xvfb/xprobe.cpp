// SPDX-License-Identifier: Zlib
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
//   xprobe same X Y BMP [SX SY SW SH]
//                                   the screen at (X, Y) shows the 24-bit BMP
//                                   (as tilewalk-replay's shot writes it),
//                                   the rectangle SX, SY, SW x SH of the BMP
//                                   left out; else say where it differs
//   xprobe same-shot PPM X Y BMP [SX SY SW SH]
//                                   the same against a screen shot of xprobe shot
//
// Exit status 0 on success, 1 when a wait runs out or a window is missing,
// 2 on bad arguments or no display.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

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

// A picture as 0xRRGGBB pixels, row by row.
struct TPicture {
  long W = 0, H = 0;
  std::vector<long> Pixels;
};

std::string ReadWhole(const char* File) {
  std::string B;
  std::FILE* F = std::fopen(File, "rb");
  if (!F)
    return B;
  char Buf[65536];
  for (std::size_t Got; (Got = std::fread(Buf, 1, sizeof Buf, F)) > 0;)
    B.append(Buf, Got);
  std::fclose(F);
  return B;
}

// A 24-bit bottom-up BMP (as tilewalk-replay's shot writes it); false when File is none.
bool ReadBmp(const char* File, TPicture& P) {
  const std::string B = ReadWhole(File);
  auto Le = [&](std::size_t At) {
    return At + 4 <= B.size() ? long(std::uint32_t(std::uint8_t(B[At])) |
                                     std::uint32_t(std::uint8_t(B[At + 1])) << 8 |
                                     std::uint32_t(std::uint8_t(B[At + 2])) << 16 |
                                     std::uint32_t(std::uint8_t(B[At + 3])) << 24)
                              : -1;
  };
  const long Offset = Le(10), W = Le(18), H = Le(22), Bits = B.size() > 29 ? B[28] : 0;
  const long Stride = (W * 3 + 3) / 4 * 4;
  if (B.compare(0, 2, "BM") != 0 || Bits != 24 || W <= 0 || H <= 0 || W > 1 << 15 || H > 1 << 15 ||
      Offset < 0 || std::size_t(Offset + Stride * H) > B.size())
    return false;
  P = TPicture{W, H, std::vector<long>(std::size_t(W * H))};
  for (long Y = 0; Y < H; ++Y)
    for (long X = 0; X < W; ++X) {
      const char* Px = B.data() + Offset + (H - 1 - Y) * Stride + X * 3;
      P.Pixels[std::size_t(Y * W + X)] =
          long(std::uint8_t(Px[2])) << 16 | long(std::uint8_t(Px[1])) << 8 | std::uint8_t(Px[0]);
    }
  return true;
}

// The W x H part at (X, Y) of a binary PPM as xprobe shot writes it; false
// when it has none there.
bool ReadPpmPart(const char* File, long X, long Y, long W, long H, TPicture& P) {
  const std::string B = ReadWhole(File);
  long Sw = 0, Sh = 0;
  int Used = 0;
  if (std::sscanf(B.c_str(), "P6 %ld %ld 255%n", &Sw, &Sh, &Used) != 2 || Used == 0)
    return false;
  const std::size_t Start = std::size_t(Used) + 1;
  if (X < 0 || Y < 0 || X + W > Sw || Y + H > Sh || B.size() < Start + std::size_t(Sw * Sh * 3))
    return false;
  P = TPicture{W, H, std::vector<long>(std::size_t(W * H))};
  for (long Py = 0; Py < H; ++Py)
    for (long Px = 0; Px < W; ++Px) {
      const char* C = B.data() + Start + std::size_t(((Y + Py) * Sw + X + Px) * 3);
      P.Pixels[std::size_t(Py * W + Px)] =
          long(std::uint8_t(C[0])) << 16 | long(std::uint8_t(C[1])) << 8 | std::uint8_t(C[2]);
    }
  return true;
}

// The W x H part of the screen at (X, Y).
bool ReadScreenPart(long X, long Y, long W, long H, TPicture& P) {
  XImage* I = XGetImage(Dpy, DefaultRootWindow(Dpy), int(X), int(Y), unsigned(W), unsigned(H),
                        AllPlanes, ZPixmap);
  if (!I)
    return false;
  P = TPicture{W, H, std::vector<long>(std::size_t(W * H))};
  for (long Py = 0; Py < H; ++Py)
    for (long Px = 0; Px < W; ++Px) {
      unsigned long S = XGetPixel(I, int(Px), int(Py));
      P.Pixels[std::size_t(Py * W + Px)] =
          long(Channel(S, I->red_mask) << 16 | Channel(S, I->green_mask) << 8 |
               Channel(S, I->blue_mask));
    }
  XDestroyImage(I);
  return true;
}

// Screen (a part of it) against Want, the rectangle Skip left out: 0 when
// they are the same; 1, saying where they differ, when not.
int Compare(const TPicture& Screen, const TPicture& Want, const long Skip[4]) {
  long Differ = 0, FirstX = 0, FirstY = 0;
  for (long Y = 0; Y < Want.H; ++Y)
    for (long X = 0; X < Want.W; ++X) {
      if (X >= Skip[0] && X < Skip[0] + Skip[2] && Y >= Skip[1] && Y < Skip[1] + Skip[3])
        continue;
      const std::size_t K = std::size_t(Y * Want.W + X);
      if (Screen.Pixels[K] != Want.Pixels[K] && Differ++ == 0)
        FirstX = X, FirstY = Y;
    }
  if (Differ == 0)
    return 0;
  const std::size_t K = std::size_t(FirstY * Want.W + FirstX);
  std::printf("%ld pixels differ; the first at (%ld, %ld): screen %06lX, picture %06lX\n", Differ,
              FirstX, FirstY, Screen.Pixels[K], Want.Pixels[K]);
  return 1;
}

// xprobe same and same-shot: Shot is null for the live screen.
int Same(const char* Shot, char** Args, int Count) {
  long Skip[4] = {0, 0, 0, 0};
  for (int I = 0; I < 4 && Count == 7; ++I)
    Skip[I] = std::strtol(Args[3 + I], nullptr, 0);
  const long X = std::strtol(Args[0], nullptr, 0), Y = std::strtol(Args[1], nullptr, 0);
  TPicture Want, Screen;
  if (!ReadBmp(Args[2], Want))
    return Fail("not a 24-bit bottom-up BMP");
  if (Shot ? !ReadPpmPart(Shot, X, Y, Want.W, Want.H, Screen)
           : !ReadScreenPart(X, Y, Want.W, Want.H, Screen))
    return Fail("the screen has no such part");
  return Compare(Screen, Want, Skip);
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
    return Fail("usage: xprobe find|pixel|wait-pixel|shot|same|same-shot|close ...");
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
  } else if (Cmd == "same" && (Argc == 5 || Argc == 9)) {
    Result = Same(nullptr, Argv + 2, Argc - 2);
  } else if (Cmd == "same-shot" && (Argc == 6 || Argc == 10)) {
    Result = Same(Argv[2], Argv + 3, Argc - 3);
  } else if (Cmd == "close" && Argc == 3) {
    Result = Close(Window(Number(Argv[2])));
  } else {
    Result = Fail("bad arguments");
  }
  XCloseDisplay(Dpy);
  return Result;
}
