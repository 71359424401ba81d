// SPDX-License-Identifier: Zlib
#include "tools/png_write.h"

#include <png.h>

#include <stdexcept>

// Reorders each pixel's bytes for libpng, then writes the file in one call; an empty size or wrong
// pixel count raises before the file is touched.
void WritePng(const std::string& File, int W, int H, const std::vector<std::uint32_t>& Argb) {
  if (W < 1 || H < 1 || Argb.size() != std::size_t(W) * std::size_t(H))
    throw std::runtime_error("no picture to write to " + File);
  std::vector<std::uint8_t> Rgba;
  Rgba.reserve(Argb.size() * 4);
  // Shifts give R, G, B, A in byte order on any machine: 0x11223344 becomes 22 33 44 11.
  for (std::uint32_t P : Argb)
    for (int Shift : {16, 8, 0, 24})
      Rgba.push_back(std::uint8_t(P >> Shift));
  // The simplified interface reports errors in the image record, so no
  // longjmp crosses this C++ code.
  png_image Image{};
  Image.version = PNG_IMAGE_VERSION;
  Image.width = png_uint_32(W);
  Image.height = png_uint_32(H);
  Image.format = PNG_FORMAT_RGBA;
  // The 0 before nullptr is the row stride: rows lie packed without gaps.
  const bool Ok = png_image_write_to_file(&Image, File.c_str(), 0, Rgba.data(), 0, nullptr) != 0;
  const std::string Message = Image.message;
  png_image_free(&Image);
  if (!Ok)
    throw std::runtime_error("cannot write " + File + ": " + Message);
}
