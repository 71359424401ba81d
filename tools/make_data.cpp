// SPDX-License-Identifier: Zlib
// Rewrites the bundled level and pictures: make_data DATA_DIR writes
// DATA_DIR/MainMap.map and DATA_DIR/Data/*.bmp. Everything is drawn by code
// with no clock and no randomness, so a run always gives the same bytes.
#include "tools/art.h"
#include "tools/bmp_write.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

void WriteFile(const std::filesystem::path& Path, const void* Bytes, std::size_t Size) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out.write(static_cast<const char*>(Bytes), std::streamsize(Size));
  if (!Out)
    throw std::runtime_error("cannot write " + Path.string());
}

} // namespace

int main(int Argc, char** Argv) {
  if (Argc != 2) {
    std::fprintf(stderr, "usage: make_data DATA_DIR\n");
    return 2;
  }
  try {
    const std::filesystem::path Dir = Argv[1];
    std::filesystem::create_directories(Dir / "Data");
    const std::string Level = MakeLevelFile();
    WriteFile(Dir / "MainMap.map", Level.data(), Level.size());
    for (const TDataPicture& P : MakePictures()) {
      const std::vector<std::uint8_t> Bytes = EncodePicture(P.Picture, P.Form);
      WriteFile(Dir / "Data" / P.Name, Bytes.data(), Bytes.size());
    }
  } catch (const std::exception& E) {
    std::fprintf(stderr, "make_data: %s\n", E.what());
    return 1;
  }
  return 0;
}
