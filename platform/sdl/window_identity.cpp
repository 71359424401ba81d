// SPDX-License-Identifier: Zlib
#include "platform/sdl/window_identity.h"

#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#endif

#include <string>
#include <vector>

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// _NET_WM_ICON: width, height and the pixels of each size in turn, each a
// 32-bit item, which Xlib takes as a long.
void SetX11Icon(Display* D, Window W, std::span<const TIconPicture> Icon) {
  // Format 32 makes Xlib read C longs, 64 bits wide on LP64 systems, so each pixel is widened into
  // an item of its own. A 16 x 16 picture takes 2 + 256 = 258 items.
  std::vector<unsigned long> Items;
  for (const TIconPicture& P : Icon) {
    const std::size_t N = std::size_t(P.Size) * std::size_t(P.Size);
    Items.push_back(static_cast<unsigned long>(P.Size));
    Items.push_back(static_cast<unsigned long>(P.Size));
    Items.insert(Items.end(), P.Pixels, P.Pixels + N);
  }
  XChangeProperty(D, W, XInternAtom(D, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(Items.data()), int(Items.size()));
}

void SetX11Class(Display* D, Window W, const std::string& Class) {
  std::string Name = Class; // Xlib's fields are not const
  XClassHint Hint{Name.data(), Name.data()};
  XSetClassHint(D, W, &Hint);
}

// SDL's X connection of W, or null when W is not an X11 window.
Display* X11Display(SDL_Window* W, Window& Id) {
  SDL_SysWMinfo Info;
  SDL_VERSION(&Info.version);
  if (!SDL_GetWindowWMInfo(W, &Info) || Info.subsystem != SDL_SYSWM_X11)
    return nullptr;
  Id = Info.info.x11.window;
  return Info.info.x11.display;
}
#endif

} // namespace

void NameWindow(SDL_Window* W, const TDesktopOptions& Options) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Window Id = 0;
  if (Display* D = X11Display(W, Id); D && !Options.WindowClass.empty())
    SetX11Class(D, Id, Options.WindowClass);
#else
  (void)W;
  (void)Options;
#endif
}

void GiveWindowIcon(SDL_Window* W, const TDesktopOptions& Options) {
  if (Options.Icon.empty())
    return;
#if defined(SDL_VIDEO_DRIVER_X11)
  Window Id = 0;
  if (Display* D = X11Display(W, Id)) {
    SetX11Icon(D, Id, Options.Icon);
    XFlush(D); // the loop may wait a while before SDL sends anything
    return;
  }
#endif
  const TIconPicture& P = Options.Icon.back();
  // SDL only reads the pixels.
  SDL_Surface* S =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(P.Pixels), P.Size, P.Size, 32,
                                         P.Size * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!S)
    return;
  SDL_SetWindowIcon(W, S);
  SDL_FreeSurface(S);
}
