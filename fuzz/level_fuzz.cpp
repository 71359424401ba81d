// SPDX-License-Identifier: Zlib
// Feeds arbitrary bytes to the level reader from memory. Every input must
// load or raise one of our errors; and handing the bytes over in small blocks
// must give exactly what one whole block gives, so the block edges (where a
// number, a CR LF pair or a skipped line is split) change nothing.
#include "engine/map_reader.h"
#include "platform/errors.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

namespace {

struct TResult {
  TMap M;
  std::string Error; // empty when the load succeeded
};

TResult Load(std::span<const std::uint8_t> Bytes, std::size_t Block) {
  TResult R;
  try {
    LoadMapFromMemory(R.M, Bytes, Block);
  } catch (const EInOutError& E) {
    R.Error = std::to_string(E.ErrorCode) + " " + E.Message();
  } catch (const Exception& E) {
    R.Error = E.Message();
  }
  return R;
}

bool Same(const TResult& A, const TResult& B) {
  return A.Error == B.Error && A.M.ViewCol == B.M.ViewCol && A.M.ViewRow == B.M.ViewRow &&
         A.M.LastCol == B.M.LastCol && A.M.LastRow == B.M.LastRow && A.M.Pics == B.M.Pics &&
         A.M.Blocks == B.M.Blocks;
}

// A loaded record must be as large as its counts say, and never larger.
bool Consistent(const TResult& R) {
  if (!R.Error.empty() && R.M.Pics.empty())
    return true;
  if (R.M.LastCol < 0 || R.M.LastCol >= MaxMapSide || R.M.LastRow < 0 || R.M.LastRow >= MaxMapSide)
    return false;
  std::size_t Cols = std::size_t(R.M.LastCol) + 1;
  std::size_t Rows = std::size_t(R.M.LastRow) + 1;
  if (R.M.Pics.size() != Cols || R.M.Blocks.size() != Cols)
    return false;
  for (std::size_t C = 0; C < Cols; ++C)
    if (R.M.Pics[C].size() != Rows || R.M.Blocks[C].size() != Rows)
      return false;
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size == 0) {
    Load({}, 1);
    return 0;
  }
  // The first byte picks the small block size; the rest is the level file.
  std::size_t Block = std::size_t(Data[0] % 16) + 1;
  std::span<const std::uint8_t> Bytes(Data + 1, Size - 1);
  TResult Whole = Load(Bytes, LevelBlockSize);
  if (!Consistent(Whole))
    std::abort();
  TResult Pieces = Load(Bytes, Block);
  if (!Same(Whole, Pieces))
    std::abort();
  return 0;
}
