// SPDX-License-Identifier: Zlib
// A window system that logs the time of every timer tick: the desktop's own,
// wrapped, for the frame pacing bench (bench/pacing.sh). The game it runs
// is the players' own; only the wrapper knows of the log.
#pragma once

#include "platform/backend.h"

#include <memory>
#include <string>

// Inner, with every tick of the shown form's timers appended to the file
// LogPath as its time in microseconds since the window was shown, a line each
// (flushed at once, so that a reader sees each tick as it comes). No log
// when LogPath is empty.
std::unique_ptr<TBackend> WithTickLog(std::unique_ptr<TBackend> Inner, const std::string& LogPath);
