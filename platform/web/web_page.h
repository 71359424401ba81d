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
// Puts the rectangle (X, Y, W, H) of the RGBA picture Pixels (Width x Height,
// rows end to end) on the canvas at the same place.
void WebPutPixels(const std::uint8_t* Pixels, int Width, int Height, int X, int Y, int W, int H);
// Shows Message in the error box titled Title (joins a message already shown).
void WebShowError(const char* Title, const char* Message);
// True when the page's address asks for the virtual clock ("?test").
bool WebTestMode();
}
