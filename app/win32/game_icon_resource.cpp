// SPDX-License-Identifier: Zlib
// The Windows program carries its icon as its resource 1 (tilewalk.rc.in),
// which its window takes (win32_backend.cpp): no pictures are handed over.
#include "app/game_icon.h"

std::span<const TIconPicture> GameIcon() {
  return {};
}
