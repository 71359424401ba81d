// SPDX-License-Identifier: Zlib
// BMP files the picture benchmarks decode, written here rather than by the
// picture module, so a decoder is never timed on its own encoder's output.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// A bottom-up 24-bit BMP of W x H pixels (0x00RRGGBB, rows top to bottom).
std::vector<std::uint8_t> MakeBmp24(int W, int H, std::span<const std::uint32_t> Pixels);
// A bottom-up 8-bit RLE BMP of W x H palette indices with a 256-colour Palette.
std::vector<std::uint8_t> MakeBmpRle8(int W, int H, std::span<const std::uint8_t> Indices,
                                      std::span<const std::uint32_t, 256> Palette);
