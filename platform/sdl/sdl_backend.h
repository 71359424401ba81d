// The desktop window system on SDL2: a real window, its timer, mouse and
// error box. Nothing outside platform/sdl/ sees SDL.
//
// Timers tick on deadlines Start + n x Interval from the moment the window is
// shown: a late tick comes once, never as a burst, and ticks do not drift.
// When the environment variable TILEWALK_TICK_LOG names a file, the time of
// every tick, in microseconds since the window was shown, is appended to it,
// one number a line (for measuring the pacing).
//
// A close request (the window's, SDL_QUIT, SIGTERM or SIGINT) closes the main
// form. Errors go to SDL's message box; when even that cannot be shown, to
// stderr. When no window can be opened at all, Run says why on stderr and the
// exit status is 1.
#pragma once

#include "platform/forms.h"

#include <memory>

// The SDL2 window system, for TApplication::Initialize.
std::unique_ptr<TBackend> MakeSdlBackend();
