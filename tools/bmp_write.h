// SPDX-License-Identifier: Zlib
// BMP encoders for every form the bundled pictures use. Written by hand so
// that the data exercises the game's reader with files made independently.
#pragma once

#include "tools/art.h"

#include <cstdint>
#include <vector>

// Encodes Picture as a whole BMP file in Form. Raises std::runtime_error when
// the picture has more colours than Form's palette holds.
std::vector<std::uint8_t> EncodePicture(const TPicture& Picture, TBmpForm Form);
