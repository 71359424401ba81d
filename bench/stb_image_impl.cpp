// SPDX-License-Identifier: Zlib
// The one translation unit that compiles stb_image, the second peer of the
// picture benchmarks.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#include <stb/stb_image.h>
