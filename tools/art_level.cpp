// SPDX-License-Identifier: Zlib
#include "tools/art.h"

#include <stdexcept>

namespace {

// Four screens of 16 columns; the view moves on one screen when the hero
// walks past the right-hand edge zone, so each screen teaches one thing and
// its first two and last two columns are plain ground with free air above
// (the hero arrives at X 0 at whatever height it left, and must be able to
// walk out at the right).
//
//   screen 1: flat ground, trees, a one-cell step, a two-cell wall (one jump)
//   screen 2: a three-cell wall (two jumps), a gap to drop through
//   screen 3: floating platforms over a wide gap (falling through it lands on them)
//   screen 4: a staircase up and down, then the finish flag
// clang-format off
const std::vector<std::string> Rows = {
    // 0123456789012345 0123456789012345 0123456789012345 0123456789012345
    "....C........C.." "......C........." "...C..........C." ".....C..........", // 0
    "..........C....." "..C..........C.." "..........C....." "..........C.....", // 1
    "................" "................" "................" "................", // 2
    "................" "................" ".....###........" "................", // 3
    "................" ".....#.........." "................" "........#.......", // 4
    "...........#...." ".....#.........." "..###....###...." ".......##.......", // 5
    "..T....##..#.T.." "T....#.....T..T." "...........T...." "T....###..#..FT.", // 6
    "################" "#########..#####" "#####....#######" "################", // 7
};
// clang-format on

} // namespace

const std::vector<std::string>& LevelRows() {
  return Rows;
}

int PictureOf(char Cell) {
  switch (Cell) {
  case 'T':
    return 0;
  case '#':
    return 1;
  case 'C':
    return 2;
  case 'F':
    return 3;
  case '.':
    return -1;
  }
  throw std::runtime_error(std::string("unknown level character '") + Cell + "'");
}

int BlockOf(char Cell) {
  return Cell == '#' ? 1 : 0;
}

std::string MakeLevelFile() {
  const int RowCount = int(Rows.size());
  const int ColCount = int(Rows[0].size());
  for (const std::string& Row : Rows)
    if (int(Row.size()) != ColCount)
      throw std::runtime_error("level rows differ in length");
  std::string Out = std::to_string(ColCount) + "\n" + std::to_string(RowCount) + "\n";
  Out += "tilewalk level: pictures then blocks, one column per line, row 0 first\n";
  // One column per line, so the file shows the level turned on its side.
  for (int Layer = 0; Layer < 2; ++Layer) {
    for (int C = 0; C < ColCount; ++C) {
      for (int R = 0; R < RowCount; ++R) {
        char Cell = Rows[R][C];
        Out += std::to_string(Layer == 0 ? PictureOf(Cell) : BlockOf(Cell));
        Out += R + 1 < RowCount ? " " : "\n";
      }
    }
  }
  return Out;
}
