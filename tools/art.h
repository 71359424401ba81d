// SPDX-License-Identifier: Zlib
// The bundled level and pictures, drawn by code so that they can be rebuilt
// exactly and checked against what a BMP reader makes of the written files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---- Pictures ------------------------------------------------------------------

// W x H pixels, 0x00RRGGBB, rows top to bottom.
struct TPicture {
  int W = 0;
  int H = 0;
  std::vector<std::uint32_t> Pixels;
};

// How a picture is stored on disk; every form is one the game's reader must take.
enum class TBmpForm {
  Rle8,         // 8-bit palette, BI_RLE8, bottom-up
  Rle4,         // 4-bit palette, BI_RLE4, bottom-up
  Pal4,         // 4-bit palette, uncompressed, bottom-up
  Pal8Core,     // 8-bit palette behind the 12-byte OS/2 core header
  Pal8V5,       // 8-bit palette behind a 124-byte V5 header
  Rgb24,        // 24-bit, bottom-up
  Rgb24TopDown, // 24-bit, negative height
  Bitfields32,  // 32-bit, BI_BITFIELDS with explicit masks
};

// One bundled picture: its file name under Data/, its pixels and its form.
struct TDataPicture {
  std::string Name;
  TBmpForm Form;
  TPicture Picture;
};

// Every bundled picture, in a fixed order, with the form it is stored in.
std::vector<TDataPicture> MakePictures();

// The 50 x 50 tiles. Plat is opaque; the others have their key colour at (1, 1).
TPicture MakePlat();
TPicture MakeTree();
TPicture MakeCloud();
TPicture MakeFinish();
// The hero's strips of 25 x 25 frames, key colour at (3, 1): ten walking
// frames (0 standing, 1 to 9 one stride) and nine jumping ones, facing left
// when Left is set, else right.
TPicture MakeWalkStrip(bool Left);
TPicture MakeJumpStrip(bool Left);

// ---- Level ---------------------------------------------------------------------

// The level as rows of text, row 0 first; every row has the same length.
// '#' solid block, 'T' tree, 'C' cloud, 'F' finish flag, '.' empty.
const std::vector<std::string>& LevelRows();

// The picture value of a level character: a tile slot, or -1 for empty.
int PictureOf(char Cell);
// The block value of a level character: 1 solid, 0 free.
int BlockOf(char Cell);
// The level file text: counts, a comment line, then both layers column by column.
std::string MakeLevelFile();

// ---- Desktop icon ----------------------------------------------------------------

// The sizes of the hicolor icon theme the desktop icon is written in.
inline constexpr int IconSizes[] = {16, 32, 48, 64, 128, 256};
// The desktop icon, Size x Size pixels 0xAARRGGBB, rows top to bottom: the
// hero on a platform under the sky. Raises std::runtime_error for a Size
// outside 1 to 1024.
std::vector<std::uint32_t> MakeIcon(int Size);
