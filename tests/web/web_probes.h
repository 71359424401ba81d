// SPDX-License-Identifier: Zlib
// What the page tests and the web benchmark read of the running game, from a
// wrapper around the browser's window system: the test site's program
// (build/web/test-site) has it, the players' page does not. Exported from
// the module as Module._name.
#pragma once

#include "platform/backend.h"

#include <memory>

// Inner, watched: its presents timed and counted, its presses remembered.
std::unique_ptr<TBackend> WithWebProbes(std::unique_ptr<TBackend> Inner);

extern "C" {
// Milliseconds spent presenting since the page loaded (converting the
// window's pixels and putting them on the canvas).
double tilewalk_present_ms();
// The number of presents since the page loaded.
int tilewalk_presents();
// The Shift the last press was delivered with: bit I set for each
// TShiftStateItem I it holds (0 before the first press).
int tilewalk_last_press_shift();
// The canvas pixel the last press was delivered at, X in the high 16 bits
// and Y in the low (-1 before the first press).
int tilewalk_last_press_at();
// While Off is nonzero the presents are left out, neither made nor counted,
// so that the web benchmark times the frames alone, as the native peer's
// headless window system runs them (it presents nothing). The canvas then
// lags the game until the next present, which puts all it missed.
void tilewalk_leave_out_presents(int Off);
}
