// The desktop window system on SDL2: a real window, its timer, mouse and
// error box. Nothing outside platform/sdl/ sees SDL.
//
// The application's loop waits in SDL's event wait until the next timer
// deadline (timer_schedule.h).
//
// A close request (the window's, SDL_QUIT, SIGTERM or SIGINT) closes the main
// form. Errors go to SDL's message box; when even that cannot be shown, to
// stderr. When no window can be opened at all, OpenWindow says why.
#pragma once

#include "platform/forms.h"

#include <memory>

// The SDL2 window system, for TApplication::Initialize.
std::unique_ptr<TBackend> MakeSdlBackend();
