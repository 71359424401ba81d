// SPDX-License-Identifier: Zlib
// The page's side of the browser window system: JavaScript (web_page.js)
// reached from the backend. Each works on the page's <canvas id="canvas"> and
// <dialog id="error">.
#pragma once

#include <cstdint>

extern "C" {
// Sizes the canvas to Width x Height and starts sending its presses to
// tilewalk_web_press; the context menu is suppressed on it. (The window has
// no frame, so its caption is shown nowhere; the page keeps its own title.)
void WebOpenCanvas(int Width, int Height);
// Stops sending presses.
void WebCloseCanvas();
// Puts Count rectangles of the RGBA picture Pixels (Width x Height, rows end
// to end, a word a pixel) on the canvas at the same places. Rects holds each
// one's Left, Top, Right, Bottom in turn (a TRect's fields).
void WebPutPixels(const std::uint32_t* Pixels, int Width, int Height, const int* Rects, int Count);
// Shows Message in the error box titled Title (joins a message already
// shown); the box's handle, the same for every message it holds (0 when the
// page has no box: the browser's alert has been dismissed).
int WebOpenBox(const char* Title, const char* Message);
// True while the box of handle Id is up.
bool WebBoxUp(int Id);
}
