// SPDX-License-Identifier: Zlib
// Reading a whole file into memory, the same on POSIX and Win32: only
// TReadFile underneath speaks the system's calls.
#include "platform/errors.h"
#include "platform/file_reading.h"
#include "platform/files.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

// Reads at most Limit bytes of F into a buffer of Capacity bytes (at least
// 1) that doubles, up to Limit, whenever it is full: a file of known size is
// read in one piece, a pipe grows its buffer as bytes come.
TFileBytes ReadGrowing(TReadFile& F, std::size_t Capacity, std::size_t Limit) {
  Capacity = std::max<std::size_t>(Capacity, 1);
  TFileBytes B{std::make_unique_for_overwrite<std::uint8_t[]>(Capacity), 0};
  while (B.Size < Limit) {
    if (B.Size == Capacity) {
      std::size_t Grown = std::min(Capacity * 2, Limit);
      auto Bigger = std::make_unique_for_overwrite<std::uint8_t[]>(Grown);
      std::memcpy(Bigger.get(), B.Data.get(), B.Size);
      B.Data = std::move(Bigger);
      Capacity = Grown;
    }
    std::size_t Got;
    try {
      Got = F.Read(std::span(B.Data.get() + B.Size, Capacity - B.Size));
    } catch (const EFileError&) {
      throw EReadError();
    }
    if (Got == 0)
      break;
    B.Size += Got;
  }
  return B;
}

} // namespace

TFileBytes ReadFileBytes(const std::string& Name, std::size_t Limit) {
  std::optional<TReadFile> F;
  try {
    F.emplace(SystemPath(Name));
  } catch (const EFileError& E) {
    CannotOpen(Name, E.Message());
  }
  long long Size = F->Size();
  std::size_t Capacity =
      Size >= 0
          ? std::size_t(std::min<std::uint64_t>(std::uint64_t(Size) + 1, std::uint64_t(Limit)))
          : std::size_t(1) << 16;
  return ReadGrowing(*F, Capacity, Limit);
}
