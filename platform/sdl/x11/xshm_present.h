// SPDX-License-Identifier: Zlib
// Presenting a window's changed rectangles with MIT-SHM, without a round trip
// to the X server per present.
//
// SDL2's X11 window surface ends every present with XSync: the program waits
// for the server to answer, however little changed, and on a virtual server
// that wait was 70% of a frame's CPU time. Here the rectangles are put on an
// X connection of our own, and nothing is read back for them: small ones (a
// sprite's) and the whole window with plain XPutImage requests straight from
// the window's pixels, large ones (a view advance) from an image in shared
// memory, such a present asking for a completion event. The image holds two
// copies of the window, used in turn: a present writes into the copy whose
// last put has come back, so it waits only when the server is two such
// presents behind. The copies need not agree: a put reads only the
// rectangles just written. The connection is ours alone, so no other reader
// (SDL's event loop) can take a completion away.
//
// A window shown at its own size needs no copy at all: the shared image is
// one window large and the form's Surface lives in it (ShmSurfaceMemory,
// TBitmap::UseMemory), so a large rectangle, and the whole window, is put
// straight from the Surface. The server reads it after the put returns: the image is busy
// from the put until its completion, and the Surface's next write reads
// that completion first (TPixelMemory::Settle); at 33 ms a frame it has come
// long before.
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

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

// How many copies of the window the shared image holds when the pixels
// presented do not live in it.
constexpr int ShmCopies = 2;
// A rectangle of at most this many pixels, and the whole window when all of
// it is presented from pixels not in the shared image, goes with a plain
// XPutImage straight from the window's pixels: no copy into the shared
// image, and no completion event to read back. A larger one (a view
// advance) goes through the shared image.
constexpr int PlainPutPixels = 16384;
// The small rectangles last put whose pixels the window is known to show
// still (nothing put over them since): one with the same place and pixels
// again is not put. A sprite drawn again where it stood is so left out.
constexpr int ShownParts = 4;
constexpr int ShownPartPixels = 4096;

struct TShmWindow;

// The shared image's memory, mapped until its last user (the presenter, an
// image whose pixels live in it) lets go of it.
class TShmMemory final : public TPixelMemory {
public:
  TShmMemory(void* At, std::size_t Capacity)
      : TPixelMemory(static_cast<std::uint32_t*>(At), Capacity) {}
  ~TShmMemory() override;
  TShmMemory(const TShmMemory&) = delete;
  TShmMemory& operator=(const TShmMemory&) = delete;
  // Reads the completion of every put from the memory.
  void Settle() override;
  TShmWindow* Reader = nullptr; // whose puts read it; null once it is closed
};

// One window's shared image on our own connection. Closing it waits for the
// last put; it must be closed before the window is destroyed.
struct TShmWindow {
  Display* D = nullptr; // our own connection
  Window Target = 0;
  GC Gc = nullptr;
  XShmSegmentInfo Segment{};
  bool Attached = false;
  std::shared_ptr<TShmMemory> Memory; // Segment's
  bool Direct = false;                // one copy, for the Surface to live in, rather than ShmCopies
  XImage* Image = nullptr;            // over Segment: its copies of the window, one under another
  int Height = 0;                     // of one copy
  int CompletionType = 0;
  int Next = 0;    // the copy the next present through it writes into
  int Pending = 0; // presents through it whose completion has not been read yet
  XImage Plain{};  // over the pixels presented, for plain puts
  std::array<TRect, ShownParts> Parts{};         // empty: no part
  std::unique_ptr<std::uint32_t[]> PartPixels{}; // ShownPartPixels for each part
  int NextPart = 0;                              // the part a new one replaces
  ~TShmWindow();
};
using TShmWindowPtr = std::unique_ptr<TShmWindow>;

// A shared memory segment for a window's image, made before the window: the
// system gives its pages on a thread of their own while SDL makes the window
// (1.9 MB of pages took 1 ms of the start here, about as long as the window).
struct TShmSegment {
  int Id = -1;        // marked for removal once mapped: goes with its last user
  void* At = nullptr; // mapped here
  std::size_t Bytes = 0;
  std::thread Pages; // asking for the pages (PrefaultPixels)
  TShmSegment() = default;
  TShmSegment(const TShmSegment&) = delete;
  TShmSegment& operator=(const TShmSegment&) = delete;
  ~TShmSegment();
};
using TShmSegmentPtr = std::unique_ptr<TShmSegment>;

// A connection of our own to SDL's display, opened on a thread of its own
// while the game starts up: opening it and asking the server for MIT-SHM
// took 0.45 to 0.8 ms of the start here, in the window's way.
struct TShmLink {
  std::string Name;     // the display it opens
  Display* D = nullptr; // once Opening is joined; null when it could not be opened
  bool Shm = false;     // its server has MIT-SHM
  std::thread Opening;
  TShmLink() = default;
  TShmLink(const TShmLink&) = delete;
  TShmLink& operator=(const TShmLink&) = delete;
  ~TShmLink();
};
using TShmLinkPtr = std::unique_ptr<TShmLink>;

// A connection to the display Name being opened for OpenShmWindow, or null
// when XShm is refused, Name is not local, or Xlib is not safe for threads.
TShmLinkPtr PrepareShmLink(const char* Name);
// The segment for a window of Width x Height whose pixels are to live in its
// shared image (Direct), or null when XShm is refused or no segment can be
// made (OpenShmWindow then makes its own).
TShmSegmentPtr PrepareShmSegment(int Width, int Height);
// A presenter for the window Target of SDL's connection Owner, Width x Height
// pixels; null when XShm cannot be used, with Why saying why. The X server
// errors of the set-up are caught, never fatal. Direct: the pixels presented
// are to live in the shared image (ShmSurfaceMemory), in Early's segment when
// it is of their size. The connection is Link's when it is to Owner's display.
TShmWindowPtr OpenShmWindow(Display* Owner, Window Target, int Width, int Height, bool Direct,
                            TShmSegmentPtr Early, TShmLinkPtr Link, std::string& Why);
// The memory the pixels presented may live in (TBitmap::UseMemory), Width x
// Height of them as the window; null unless W was opened Direct.
std::shared_ptr<TPixelMemory> ShmSurfaceMemory(const TShmWindow& W);
// Shows the rectangles D of Pixels (Width x Height, XRGB8888, rows of Width)
// at the same place in the window, all of Pixels when D.All; what lies
// outside the window is left out. Rectangles that overlap or touch are put
// as one where that sends no more pixels; a small one the window shows
// already (ShownParts) is not put. Returns before the server has read them;
// pixels in the shared image are then busy until it has.
void ShmPresent(TShmWindow& W, const std::uint32_t* Pixels, int Width, int Height,
                const TDamage& D);
// The window no longer shows what was put (the system painted over it): no
// rectangle is left out for being shown already.
void ShmForgetShown(TShmWindow& W);
