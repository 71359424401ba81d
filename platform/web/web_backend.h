// SPDX-License-Identifier: Zlib
// The browser window system: the game in a web page, compiled with
// Emscripten. The window is the page's 800 x 600 <canvas id="canvas">, the
// error box a modal <dialog id="error"> of the page (index.html beside this
// file is that page; web_page.js is the backend's JavaScript half, and
// page_level.js lets "?level=URL" stand in for the bundled level).
//
// LIMITATIONS: the browser owns the loop, so nothing here ever waits. The
// application's schedule is driven by timeouts set for its next deadline
// (a tick may come a millisecond or so late, never early, never twice); a
// press is handled at once in its own pass of the loop. The error box is the
// desktop's: ticks and paints go on behind it, presses do not (the dialog is
// modal), and a failed start-up shows it with no frame run; but a second
// message joins the one already shown, and both go with it. A tab in the
// background gets its timeouts held back by the browser (to one a second
// or fewer), so the game runs slowly there, one tick per timeout, never in a
// burst when the tab comes back. There is no close request (closing the tab
// ends everything) and no key handling.
//
// A program that embeds the backend may take the loop from the page
// (TWebLoop::Caller): it then calls TApplication::Step itself, on a clock of
// its own if it likes (tests/web/web_probes.h runs the test site's page so).
#pragma once

#include "platform/forms.h"

#include <memory>

// Who runs the application's loop.
enum class TWebLoop {
  Timeouts, // the page: a timeout for each next deadline (the players' page)
  Caller,   // the embedding program: no timeout is set; a press still gets a pass
};

// The browser's window system, for TApplication::Initialize.
std::unique_ptr<TBackend> MakeWebBackend(TWebLoop Loop = TWebLoop::Timeouts);
