// SPDX-License-Identifier: Zlib
// Draws the icon for the programs' own files at build time, with no library
// (so that a cross build can run it on the build machine):
//   icon_files --source FILE.cpp   the pictures as C++ source (app/game_icon.h)
//   icon_files --ico FILE.ico      the pictures as a Windows icon, for windres
// Both hold every size of IconSizes (tools/art.h), the desktop icon's.
#include "tools/art.h"
#include "tools/icon_source.h"

#include <cstdio>
#include <cstring>
#include <exception>

int main(int Argc, char** Argv) {
  const bool Source = Argc == 3 && std::strcmp(Argv[1], "--source") == 0;
  const bool Ico = Argc == 3 && std::strcmp(Argv[1], "--ico") == 0;
  if (!Source && !Ico) {
    std::fprintf(stderr, "usage: icon_files --source FILE.cpp | --ico FILE.ico\n");
    return 2;
  }
  try {
    std::vector<TIconPicture> Pictures;
    for (int Size : IconSizes)
      Pictures.push_back({Size, MakeIcon(Size)});
    if (Source)
      WriteIconSource(Argv[2], Pictures);
    else
      WriteBytes(Argv[2], EncodeIco(Pictures));
  } catch (const std::exception& E) {
    std::fprintf(stderr, "icon_files: %s\n", E.what());
    return 1;
  }
  return 0;
}
