// Writing the icon as a Windows .ico file, for the Windows program's
// resources (windres), with no library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One picture of an icon: Size x Size pixels, 0xAARRGGBB, rows top to bottom.
struct TIconImage {
  int Size = 0;
  std::vector<std::uint32_t> Pixels;
};

// Writes Images (each 1 to 256 pixels square) to File as an .ico, every
// picture a 32-bit DIB with its mask. Raises std::runtime_error when the
// file cannot be written or a picture is out of range.
void WriteIco(const std::string& File, const std::vector<TIconImage>& Images);

// Writes Images to File as C++ source defining GameIcon (app/game_icon.h).
// Raises std::runtime_error when the file cannot be written.
void WriteIconSource(const std::string& File, const std::vector<TIconImage>& Images);
