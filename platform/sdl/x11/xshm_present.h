// Presenting a window's changed rectangles with MIT-SHM, without a round trip
// to the X server per present.
//
// SDL2's X11 window surface ends every present with XSync: the program waits
// for the server to answer, however little changed, and on a virtual server
// that wait was 70% of a frame's CPU time. Here the rectangles are put from an
// image in shared memory on an X connection of our own, each present asking
// for a completion event. The image holds two copies of the window, used in
// turn: a present writes into the copy whose last put has come back, so it
// waits only when the server is two presents behind (Xlib reads the
// completions that have come when it flushes). The copies need not agree: a
// put reads only the rectangles just written. The connection is ours alone,
// so no other reader (SDL's event loop) can take a completion away.
//
// LIMITATIONS: only a local display (":N" or "unix:N"), a server with the
// MIT-SHM extension whose XShmAttach succeeds, and a 24- or 32-bit TrueColor
// (or DirectColor, as SDL picks on Xvfb) window whose pixels are XRGB8888 in
// this machine's byte order. Anywhere else OpenShmWindow says why not and the
// backend presents with plain puts (xput_present.h). TILEWALK_NO_XSHM set to
// anything but "" or "0" refuses XShm too (the tests use it to run that path).
#pragma once

#include "platform/graphics.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <memory>
#include <string>

// One window's shared image on our own connection. Closing it waits for the
// last put; it must be closed before the window is destroyed.
struct TShmWindow {
  Display* D = nullptr; // our own connection
  Window Target = 0;
  GC Gc = nullptr;
  XShmSegmentInfo Segment{};
  bool Attached = false;
  XImage* Image = nullptr; // over Segment: ShmCopies copies of the window, one under another
  int Height = 0;          // of one copy
  int CompletionType = 0;
  int Next = 0;    // the copy the next present writes into
  int Pending = 0; // presents whose completion has not been read yet
  ~TShmWindow();
};
using TShmWindowPtr = std::unique_ptr<TShmWindow>;

// How many copies of the window the shared image holds.
constexpr int ShmCopies = 2;

// A presenter for the window Target of SDL's connection Owner, Width x Height
// pixels; null when XShm cannot be used, with Why saying why. The X server
// errors of the set-up are caught, never fatal.
TShmWindowPtr OpenShmWindow(Display* Owner, Window Target, int Width, int Height, std::string& Why);
// Shows the rectangles D of Pixels (Width x Height, XRGB8888, rows of Width)
// at the same place in the window, all of Pixels when D.All; what lies
// outside the window is left out. Returns before the server has read them.
void ShmPresent(TShmWindow& W, const std::uint32_t* Pixels, int Width, int Height,
                const TDamage& D);
