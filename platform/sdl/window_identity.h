// SPDX-License-Identifier: Zlib
// What names the game's SDL window to the desktop: its icon and its class,
// by which a task bar groups it under the menu entry's icon.
#pragma once

#include "platform/desktop.h"

#include <SDL.h>

// Gives window W, not yet shown, the icon and class name of Options. On X11
// the icon is _NET_WM_ICON in every size and the class is WM_CLASS (both
// its instance and its class part); elsewhere SDL gets the largest picture
// and the class is the video driver's own.
void MarkWindow(SDL_Window* W, const TDesktopOptions& Options);
