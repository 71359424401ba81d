// SPDX-License-Identifier: Zlib
// The Windows desktop window system on the plain Win32 API: a real window of
// the window class TMainForm, its mouse presses, close request and error box.
//
// The application's loop waits in MsgWaitForMultipleObjects until the next
// timer deadline (timer_schedule.h), with the system timer at 1 ms so that a
// wait ends on time. WM_PAINT asks the application for a repaint, which it
// delivers as every backend's: the form's colour, then OnPaint; the pixels go
// to the window with SetDIBitsToDevice from the 32-bit surface, only the
// rectangles that changed since the last present. Presses arrive as
// WM_*BUTTONDOWN, the second of a double click as WM_*BUTTONDBLCLK (the
// class has CS_DBLCLKS) with ssDouble. WM_CLOSE (the window manager's
// close, Alt+F4) closes the main form. The error box is MessageBoxW owned by
// the game's window (modal to it, not above other programs), shown from a
// thread of its own so that the game's loop runs on under it (as under a
// system's modal box; the application takes no presses meanwhile).
// Started from a terminal, the game writes its error lines there.
//
// At a scale (TDesktopOptions::Scale) the window is Scale times the form's
// size at Scale times its place, kept on the nearest monitor's work area;
// StretchDIBits repeats every pixel and presses are divided back. The
// game's program declares itself DPI aware (its manifest), so the system
// stretches nothing: a scale is in the monitor's own pixels, and auto takes
// the largest that fits that monitor's work area. The window's icon is the
// program's resource 1 when it has one (class icons and WM_SETICON).
//
// LIMITATIONS: no key handling. The window is drawn pixel for pixel at the
// form's size times the scale: it follows no resize (a framed window's new
// size is left to the system) and keeps its size when moved to a monitor of
// another DPI. Tested under Wine only.
#pragma once

#include "platform/desktop.h"
#include "platform/forms.h"

#include <memory>

// The Win32 window system, for TApplication::Initialize. Options: how its
// window is shown (desktop.h; the icon is the program's resource 1).
std::unique_ptr<TBackend> MakeWin32Backend(const TDesktopOptions& Options = {});
