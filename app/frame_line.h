// SPDX-License-Identifier: Zlib
// The line tilewalk-replay prints after every frame (docs/replay.md), which
// tilewalk --play prints too, so that a recording played either way can be
// compared line by line.
#pragma once

#include <cstdint>
#include <string>

// Makes Line "frame N HeroX=... MarkY=...\n" for frame Frame, from the game's
// variables as they stand (Line is reused, so a frame allocates nothing).
void MakeFrameLine(std::int64_t Frame, std::string& Line);
