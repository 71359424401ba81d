// SPDX-License-Identifier: Zlib
// Windows icon files (.ico) holding one 32-bit picture per size, with no
// library: the page's favicon.
#pragma once

#include <cstdint>
#include <vector>

// An icon picture: Size x Size pixels 0xAARRGGBB, rows top to bottom.
struct TIconPicture {
  int Size = 0;
  std::vector<std::uint32_t> Argb;
};

// The bytes of an .ico file holding Pictures (each 1 to 256 pixels square)
// as uncompressed 32-bit bitmaps. Raises std::runtime_error for a picture
// of another size or with the wrong pixel count.
std::vector<std::uint8_t> EncodeIco(const std::vector<TIconPicture>& Pictures);
