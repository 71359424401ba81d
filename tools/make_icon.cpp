// SPDX-License-Identifier: Zlib
// Draws the desktop icon: make_icon DIR writes DIR/NxN/apps/tilewalk.png for
// every hicolor size the icon comes in. Like make_data it uses no clock and
// no randomness, so a build always gives the same files.
#include "tools/art.h"
#include "tools/png_write.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

int main(int Argc, char** Argv) {
  if (Argc != 2) {
    std::fprintf(stderr, "usage: make_icon DIR\n");
    return 2;
  }
  try {
    for (int Size : IconSizes) {
      const std::string S = std::to_string(Size);
      const std::filesystem::path Dir = std::filesystem::path(Argv[1]) / (S + "x" + S) / "apps";
      std::filesystem::create_directories(Dir);
      WritePng((Dir / "tilewalk.png").string(), Size, Size, MakeIcon(Size));
    }
  } catch (const std::exception& E) {
    std::fprintf(stderr, "make_icon: %s\n", E.what());
    return 1;
  }
  return 0;
}
