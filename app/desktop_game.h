// SPDX-License-Identifier: Zlib
// The game on the desktop, from its command line to its exit status: the
// body of tilewalk's entry, shared with programs that wrap its window system
// (the frame pacing bench's tilewalk-paced).
#pragma once

#include "platform/backend.h"
#include "platform/desktop.h"

#include <memory>
#include <span>

// Runs the game as tilewalk does, on the window system MakeBackend makes
// (called once the command line asks for the game, with the window's scale,
// its class tilewalk and Icon); the exit status.
int RunDesktopGame(int argc, char** argv,
                   std::unique_ptr<TBackend> (*MakeBackend)(const TDesktopOptions& Options),
                   std::span<const TIconPicture> Icon = {});
