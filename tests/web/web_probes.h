// SPDX-License-Identifier: Zlib
// What the page tests and the web benchmark read of the running game, and
// the clock they run it on, from a wrapper around the browser's window
// system: the test site's program (build/web/test-site) has it, the players'
// page does not. Exported from the module as Module._name.
//
// A page opened with "?test" in its address runs on a virtual clock that
// moves only through tilewalk_test_frames; without it the page runs as the
// players' does, on the browser's clock and its timeouts. Every present
// that puts pixels on the canvas sets Module.firstPresentMs to the time of
// the first (performance.now()) and calls Module.onPresent(now) when the
// page has set it.
#pragma once

#include "platform/backend.h"

#include <memory>

// The browser's window system, watched: its presents timed and counted, its
// presses remembered; on the virtual clock when the address asks for it.
std::unique_ptr<TBackend> MakeProbedWebBackend();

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
// With the virtual clock ("?test"): moves it to each of the next N timer
// deadlines in turn and runs the loop there; the number of ticks delivered
// (0 when no window is shown, no timer runs, or the page runs on the
// browser's clock).
int tilewalk_test_frames(int N);
// While Off is nonzero the presents are left out, neither made nor counted,
// so that the web benchmark times the frames alone, as the native peer's
// headless window system runs them (it presents nothing). The canvas then
// lags the game until the next present, which puts all it missed.
void tilewalk_leave_out_presents(int Off);
}
