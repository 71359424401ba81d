// SPDX-License-Identifier: Zlib
#include "engine/engn.h"

#include "engine/map_reader.h"
#include "platform/errors.h"
#include "platform/files.h"

#include <algorithm>
#include <memory>

void InitMap(TMap& M, int Cols, int Rows) {
  M.ViewCol = 0;
  M.ViewRow = 0;
  // Wrapping, as the 32-bit fields do: a count of -2147483648 must not overflow.
  M.LastCol = int(unsigned(Cols) - 1u);
  M.LastRow = int(unsigned(Rows) - 1u);
  // A negative row count means nothing until there is a column to give it
  // to; counts above MaxMapSide are refused the same way rather than
  // allocated.
  if (NegativeMapSize(Cols, Rows) || Cols > MaxMapSide || Rows > MaxMapSide)
    throw ERangeError();
  int Height = std::max(Rows, 0);
  OutOfResourcesOnFailure([&] {
    M.Pics.assign(std::size_t(Cols), std::vector<std::int16_t>(std::size_t(Height), -1));
    M.Blocks.assign(std::size_t(Cols), std::vector<std::int16_t>(std::size_t(Height), 0));
  });
}

namespace {
// LoadMap's work; LoadMap adds the file's name to its errors.
void ReadMapFile(TMap& M, const std::string& FileName) {
  try {
    // Others may read the level meanwhile but not write it (TReadFile).
    TReadFile File(SystemPath(FileName));
    auto Buffer = OutOfResourcesOnFailure(
        [] { return std::make_unique_for_overwrite<std::uint8_t[]>(LevelBlockSize); });
    TLevelText T(File, std::span(Buffer.get(), LevelBlockSize));
    ReadLevel(M, T);
    File.Close();
  } catch (const EFileError& E) {
    throw StreamError(E);
  }
}
} // namespace

void LoadMap(TMap& M, const std::string& FileName) {
  ReadingFile(FileName, [&] { ReadMapFile(M, FileName); });
}
