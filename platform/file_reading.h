// SPDX-License-Identifier: Zlib
// What the POSIX and the Win32 file layers share of reading a file (an
// inside of files.cpp and files_win32.cpp, for no one else): the error of a
// file that cannot be opened, and reading a file of unknown size.
#pragma once

#include "platform/files.h"

#include <algorithm>
#include <cstring>
#include <string>

// Raises EFOpenError: Cannot open file "<Name made absolute>". <Reason>
[[noreturn]] void CannotOpen(const std::string& Name, const std::string& Reason);
// The same, the reason being the system's text for errno value Err.
[[noreturn]] void CannotOpen(const std::string& Name, int Err);

// Reads at most Limit bytes through Read(Into, Count), which returns how many
// it got (0 at the end) or raises, into a buffer of Capacity bytes (at least
// 1) that doubles, up to Limit, whenever it is full: a file of known size is
// read in one piece, a pipe grows its buffer as bytes come.
template <class F>
TFileBytes ReadGrowing(std::size_t Capacity, std::size_t Limit, F&& Read) {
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
    std::size_t Got = Read(B.Data.get() + B.Size, Capacity - B.Size);
    if (Got == 0)
      break;
    B.Size += Got;
  }
  return B;
}
