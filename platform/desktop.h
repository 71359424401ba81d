// The desktop window system of the system the program is built for: SDL2 on
// Linux (platform/sdl/), the Win32 API on Windows (platform/win32/). Linked
// from platform_desktop, so a program's entry is the same on both.
#pragma once

#include "platform/backend.h"

#include <memory>

// The desktop window system, for TApplication::Initialize.
std::unique_ptr<TBackend> MakeDesktopBackend();

// When the game started this process to show one of its error boxes (the
// SDL2 backend's box process), shows it and ends the process; otherwise
// returns at once. The first thing a desktop program does, before it reads
// its command line.
void RunErrorBoxProcess();
