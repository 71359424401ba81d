// SPDX-License-Identifier: Zlib
// Draws the page's favicon: make_favicon FILE writes FILE as an .ico holding
// the game's icon at 16, 32 and 48 pixels, the sizes a browser shows in a
// tab, a bookmark and a shortcut. Built for Node in the web build, so that
// the page's icon is drawn at build time as the desktop's is.
#include "tools/art.h"
#include "tools/ico_write.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

int main(int Argc, char** Argv) {
  if (Argc != 2) {
    std::fprintf(stderr, "usage: make_favicon FILE\n");
    return 2;
  }
  try {
    std::vector<TIconPicture> Pictures;
    for (int Size : {16, 32, 48})
      Pictures.push_back({Size, MakeIcon(Size)});
    const std::vector<std::uint8_t> Bytes = EncodeIco(Pictures);
    std::ofstream Out(Argv[1], std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
    Out.close();
    if (!Out)
      throw std::runtime_error(std::string("cannot write ") + Argv[1]);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "make_favicon: %s\n", E.what());
    return 1;
  }
  return 0;
}
