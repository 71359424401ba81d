// SPDX-License-Identifier: Zlib
// The desktop window system on SDL2: a real window, its timer, mouse and
// error box. Nothing outside platform/sdl/ sees SDL.
//
// The application's loop waits in SDL's event wait until the next timer
// deadline (timer_schedule.h).
//
// At a scale (TDesktopOptions::Scale, desktop.h) the window is Scale times
// the form's size at Scale times its place, kept on the display's usable
// area; the changed rectangles are blown up into a copy of the window's
// pixels (window_scale.h) and presented from it, and presses are divided
// back. The window carries the program's icon and class (window_identity.h).
//
// A present shows only what the window's pixels changed in since the last
// one: on a local X11 display with XShm puts that do not wait for the server
// (x11/xshm_present.h), on any other X11 window with plain puts (x11/xput_present.h),
// and only with another video driver through SDL's window surface.
// TILEWALK_NO_XSHM=1 in the environment takes the plain puts on X11 too. No
// shared memory of the game is open to other users (SDL's window surface on
// X11 would share its pixels in a segment of mode 0777).
//
// A close request (the window's or SDL_QUIT) closes the main form. SIGTERM,
// SIGINT and SIGHUP end the program at every point of its life: status 1
// before the window is open (a start-up, its error box or a level read
// that blocks), through the close stages with status 0 while the loop runs,
// an error box up or not (linux/signals.h).
//
// Errors go to SDL's message box, shown by a process of its own so that the
// loop runs on under it (error_box.h), and no box outlives the game; when no
// box can be shown, that is said on stderr (the message itself is there
// already: TApplication). When no window can be opened at all, OpenWindow
// says why; a display that does not answer (DISPLAY unset or naming no
// server) is such a case, though SDL would fall back to a driver that shows
// nothing: those drivers (offscreen, dummy, evdev) are used only when
// SDL_VIDEODRIVER names one. An X server that goes away under the game ends
// it with status 1 and one line of its own on stderr, not Xlib's.
#pragma once

#include "platform/desktop.h"
#include "platform/forms.h"

#include <memory>

// The SDL2 window system, for TApplication::Initialize; the first thing the
// program calls, since in an error box's process (the program started anew)
// it shows the box and ends the process instead. Options: how its window is
// shown (desktop.h).
std::unique_ptr<TBackend> MakeSdlBackend(const TDesktopOptions& Options = {});
