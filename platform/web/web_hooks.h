// SPDX-License-Identifier: Zlib
// What the page's scripts may call in the running program (exported from
// the module as Module._name).
#pragma once

extern "C" {
// A press on the canvas at canvas pixel (X, Y): Button 0 left, 1 middle,
// 2 right (the DOM's numbering); Clicks the DOM's click count (2 marks a
// double click); Mods bit 0 Shift, 1 Ctrl, 2 Alt.
void tilewalk_web_press(int Button, int X, int Y, int Clicks, int Mods);
}
