// The game on the desktop, from its command line to its exit status: the
// body of tilewalk's entry, shared with programs that wrap its window system
// (the frame pacing bench's tilewalk-paced).
#pragma once

#include "platform/backend.h"

#include <memory>

// Runs the game as tilewalk does, on the window system MakeBackend makes
// (called once the command line asks for the game); the exit status.
int RunDesktopGame(int argc, char** argv, std::unique_ptr<TBackend> (*MakeBackend)());
