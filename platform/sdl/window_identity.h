// SPDX-License-Identifier: Zlib
// What names the game's SDL window to the desktop: its icon and its class,
// by which a task bar groups it under the menu entry's icon.
#pragma once

#include "platform/desktop.h"

#include <SDL.h>

// Gives window W, not yet shown, the class name of Options: on X11 WM_CLASS
// (both its instance and its class part), which a window manager reads as
// the window is mapped; elsewhere the class is the video driver's own.
void NameWindow(SDL_Window* W, const TDesktopOptions& Options);
// Gives window W the icon of Options: on X11 _NET_WM_ICON in every size,
// sent at once; elsewhere SDL gets the largest picture. Asked for once the
// first frame is on the screen: the task bar takes an icon whenever it
// changes, and its 358 KB would otherwise go to the X server before that
// frame (0.8 ms of the start here).
void GiveWindowIcon(SDL_Window* W, const TDesktopOptions& Options);
