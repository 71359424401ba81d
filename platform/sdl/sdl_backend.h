// The desktop window system on SDL2: a real window, its timer, mouse and
// error box. Nothing outside platform/sdl/ sees SDL.
#pragma once

#include "platform/forms.h"

#include <memory>

// The SDL2 window system, for TApplication::Initialize.
std::unique_ptr<TBackend> MakeSdlBackend();
