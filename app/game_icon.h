// SPDX-License-Identifier: Zlib
// The game's icon for its window: the pictures tools/art_icon.cpp draws, in
// the desktop icon's sizes, embedded by a source generated at build time
// (tools/icon_files.cpp).
#pragma once

#include "platform/desktop.h"

#include <span>

// Every size of the icon, smallest first.
std::span<const TIconPicture> GameIcon();
