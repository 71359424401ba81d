// SPDX-License-Identifier: Zlib
// Writing the icon as C++ source, for a program that embeds its pictures
// (the SDL2 game's window icon, app/game_icon.h).
#pragma once

#include "tools/ico_write.h"

#include <string>
#include <vector>

// Writes Pictures to File as C++ source defining GameIcon (app/game_icon.h).
// Raises std::runtime_error when the file cannot be written.
void WriteIconSource(const std::string& File, const std::vector<TIconPicture>& Pictures);

// Writes Bytes to File. Raises std::runtime_error when it cannot.
void WriteBytes(const std::string& File, const std::vector<std::uint8_t>& Bytes);
