// SPDX-License-Identifier: Zlib
// The level the page plays: a Tiled map the player opened, when there is one.
#pragma once

// Where the page puts a Tiled map (.tmj) it was given, with its tilesets
// beside it, in place of MainMap.map.
constexpr const char* PageTiledLevel = "MainMap.tmj";

// Makes the game read PageTiledLevel through the Tiled reader when the page
// wrote one; otherwise the game reads MainMap.map as on the desktop.
void UsePageLevel();
