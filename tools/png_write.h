// SPDX-License-Identifier: Zlib
// PNG files for the desktop icon, written through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes W x H pixels 0xAARRGGBB, rows top to bottom, to File as an RGBA
// PNG. Raises std::runtime_error, libpng's message in it, when it cannot.
void WritePng(const std::string& File, int W, int H, const std::vector<std::uint32_t>& Argb);
