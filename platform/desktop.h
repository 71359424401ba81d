// SPDX-License-Identifier: Zlib
// The desktop window system of the system the program is built for: SDL2 on
// Linux (platform/sdl/), the Win32 API on Windows (platform/win32/). Linked
// from platform_desktop, so a program's entry is the same on both.
#pragma once

#include "platform/backend.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

// One picture of the program's icon: Size x Size pixels, 0xAARRGGBB, rows
// top to bottom.
struct TIconPicture {
  int Size = 0;
  const std::uint32_t* Pixels = nullptr;
};

// How the program's window is shown, whatever the game draws in it.
struct TDesktopOptions {
  // Every pixel of the form is shown as a Scale x Scale square, the window
  // Scale times as large at Scale times the form's place (kept on the
  // screen), and presses are mapped back to the form's pixels; 1 to
  // MaxScale. AutoScale: the largest that fits the screen's work area.
  int Scale = 1;
  // The window system's name for the program's windows (WM_CLASS on X11),
  // matching its menu entry; empty for the window system's default.
  std::string WindowClass;
  // The icon in several sizes, smallest first (SDL2). The Windows program
  // carries its icon as its resource 1 instead (app/win32/tilewalk.rc).
  std::span<const TIconPicture> Icon;
};
inline constexpr int MaxScale = 4;
inline constexpr int AutoScale = 0;

// The desktop window system, for TApplication::Initialize.
std::unique_ptr<TBackend> MakeDesktopBackend(const TDesktopOptions& Options = {});

// When the game started this process to show one of its error boxes (the
// SDL2 backend's box process), shows it and ends the process; otherwise
// returns at once. The first thing a desktop program does, before it reads
// its command line.
void RunErrorBoxProcess();
